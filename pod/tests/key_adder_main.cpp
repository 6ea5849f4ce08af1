// One of two processes that add an individual key to the same key file at the same moment. It
// restores the login of its keyring session, sets the security key (first line of stdin), reads
// the key file, says "loaded", waits for "go" on stdin and then adds a key for the path it was given;
// it ends with "done" and a digest of the key in force for the path.
#include "crypto/sha.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/keys/individual_key_manager.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_manager.h"
#include "pod/session/login_pod_session.h"
#include "pod/session/login_session.h"

#include <QCoreApplication>
#include <QTextStream>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    using namespace tessary;
    int result = 1;
    try {
        pod::PodSession session(pod::loginSessionSetup(QString::fromLocal8Bit(argv[1])));
        if (!platform::runSync(pod::tryRestoreSession()))
            throw std::runtime_error("no login to restore");
        std::string securityKey;
        std::getline(std::cin, securityKey);
        platform::runSync(pod::KeyManager::setSecurityKey(QString::fromStdString(securityKey)));
        platform::runSync(pod::IndividualKeyManager::loadIndividualKeys());
        std::cout << "loaded" << std::endl;
        std::string go;
        std::getline(std::cin, go);
        const QByteArray key = platform::runSync(
            pod::KeyManager::addIndividualKey(pod::genRandIndividualKey(), QString::fromLocal8Bit(argv[2])));
        std::cout << "done " << crypto::sha256(key).toHex().left(16).toStdString() << std::endl;
        result = 0;
    } catch (const std::exception& error) {
        std::cerr << "key adder failed: " << error.what() << std::endl;
    }
    return result;
}
