// The ID-token checks, against a small local issuer that signs with a key the test controls
// (the real pod server only ever signs correctly). A refresh that returns a bad ID token must
// leave no user behind.
#include "auth/oidc/oidc_client.h"
#include "auth/tests/auth_test_support.h"
#include "auth/tests/local_http_server.h"
#include "platform/secure_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <functional>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::auth;
using tessary::auth::testing::LocalHttpServer;
using tessary::auth::testing::run;

namespace {

// JWTs and JWKs use the URL alphabet without padding, both for binary values and for the JSON
// parts.
QByteArray b64(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Owns an OpenSSL P-256 key and frees it in the destructor. Copying is deleted because two copies
// would free the same key twice.
class EcKey {
public:
    EcKey() : _key(EVP_EC_gen("P-256")) { }
    ~EcKey() { EVP_PKEY_free(_key); }
    EcKey(const EcKey&) = delete;
    EcKey& operator=(const EcKey&) = delete;

    QJsonObject jwk(const QString& kid) const
    {
        // The public key comes as an uncompressed point: one format byte, then 32 bytes of x and
        // 32 of y, 65 in all. That is why x is cut out at offset 1 and y at offset 33.
        unsigned char point[65];
        size_t length = 0;
        EVP_PKEY_get_octet_string_param(_key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length);
        const QByteArray raw(reinterpret_cast<const char*>(point), int(length));
        return {{"kty", "EC"}, {"crv", "P-256"}, {"kid", kid}, {"alg", "ES256"},
            {"x", QString::fromLatin1(b64(raw.mid(1, 32)))}, {"y", QString::fromLatin1(b64(raw.mid(33, 32)))}};
    }

    // OpenSSL writes an ECDSA signature as DER, whereas ES256 in a JWT wants r and s side by side
    // in 32 bytes each. The signature is therefore parsed and its two numbers are written out
    // again.
    QByteArray signRaw(const QByteArray& data) const
    {
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, _key);
        unsigned char der[80];
        size_t derLength = sizeof der;
        EVP_DigestSign(
            md, der, &derLength, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(md);
        // d2i_ECDSA_SIG moves the pointer it is given, so it gets a copy and not the array itself.
        const unsigned char* p = der;
        ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, long(derLength));
        QByteArray raw(64, '\0');
        // The padded form is needed because r or s can be shorter than 32 bytes: a 31-byte r gets
        // a leading zero byte and s still starts at offset 32.
        BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char*>(raw.data()), 32);
        BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
        ECDSA_SIG_free(sig);
        return raw;
    }

private:
    EVP_PKEY* _key;
};

// The RSA counterpart of EcKey, with the same ownership rule. One key signs with either padding,
// so a test can name one algorithm in the header and use the other.
class RsaKey {
public:
    RsaKey() : _key(EVP_RSA_gen(2048)) { }
    ~RsaKey() { EVP_PKEY_free(_key); }
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    QJsonObject jwk(const QString& kid) const
    {
        // No "alg" is given here, unlike in the EC key, so the published key does not itself
        // decide between RS256 and PS256.
        return {{"kty", "RSA"}, {"kid", kid}, {"use", "sig"},
            {"n", QString::fromLatin1(b64(number(OSSL_PKEY_PARAM_RSA_N)))},
            {"e", QString::fromLatin1(b64(number(OSSL_PKEY_PARAM_RSA_E)))}};
    }

    QByteArray sign(const QByteArray& data, bool pss) const
    {
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        EVP_PKEY_CTX* ctx = nullptr;
        EVP_DigestSignInit(md, &ctx, EVP_sha256(), nullptr, _key);
        // Without this branch OpenSSL uses PKCS#1 v1.5 padding, which is RS256. PS256 needs PSS
        // with a salt as long as the digest, 32 bytes for SHA-256. The context belongs to md and
        // is freed with it.
        if (pss) {
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING);
            EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, RSA_PSS_SALTLEN_DIGEST);
        }
        // A 2048-bit key gives signatures of 256 bytes; OpenSSL then reports the length it really
        // wrote.
        QByteArray signature(256, '\0');
        size_t length = size_t(signature.size());
        EVP_DigestSign(md, reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(md);
        return signature.left(qsizetype(length));
    }

private:
    QByteArray number(const char* name) const
    {
        // Starting from null makes OpenSSL allocate the number, which must be freed here. The
        // bytes are big-endian without leading zeros, the form a JWK expects.
        BIGNUM* value = nullptr;
        EVP_PKEY_get_bn_param(_key, name, &value);
        QByteArray bytes(BN_num_bytes(value), '\0');
        BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(value);
        return bytes;
    }

    EVP_PKEY* _key;
};

using Signer = std::function<QByteArray(const QByteArray&)>;

// Signs the very text that is sent. The header is not checked against the signer, which lets the
// cases below claim one algorithm or key id and sign with another.
QString jwt(const QJsonObject& header, const QJsonObject& claims, const Signer& sign)
{
    const QByteArray input = b64(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + b64(sign(input)));
}

QString jwt(const QJsonObject& header, const QJsonObject& claims, const EcKey& key)
{
    return jwt(header, claims, [&key](const QByteArray& input) { return key.signRaw(input); });
}

} // namespace

TEST(IdToken, RefreshKeepsTheUserOnlyWhenTheIdTokenChecksOut)
{
    tessary::auth::testing::ensureApp();
    const EcKey issuerKey;
    const EcKey otherKey;
    const RsaKey issuerRsa;
    const RsaKey otherRsa;
    // The returned signer holds a reference to the key, so the key has to outlive it. Here the
    // keys are locals of the test and the signers run while the table is being built.
    const auto rs256
        = [](const RsaKey& key) { return [&key](const QByteArray& input) { return key.sign(input, false); }; };
    const auto ps256
        = [](const RsaKey& key) { return [&key](const QByteArray& input) { return key.sign(input, true); }; };
    QString idToken; // what the token endpoint hands out next
    // The handler asks its own server for its address. That works because it runs when a request
    // arrives, after the server has been constructed and has its port.
    LocalHttpServer issuer([&](const LocalHttpServer::Request& r) {
        QJsonObject body;
        if (r.target == "/.well-known/openid-configuration")
            body = {{"issuer", issuer.url("/")}, {"authorization_endpoint", issuer.url("/auth")},
                {"token_endpoint", issuer.url("/token")}, {"jwks_uri", issuer.url("/jwks")}};
        else if (r.target == "/jwks")
            body = {{"keys", QJsonArray{issuerKey.jwk("k1"), issuerRsa.jwk("r1")}}};
        else if (r.target == "/token")
            body
                = {{"access_token", "new-access"}, {"token_type", "DPoP"}, {"expires_in", 3600}, {"id_token", idToken}};
        return LocalHttpServer::Response{
            200, {{"Content-Type", "application/json"}}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    });

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject good{{"iss", issuer.url("/")}, {"aud", "https://app.example/id"},
        {"sub", "https://me.example/#me"}, {"exp", double(now + 300)}, {"iat", double(now)}};
    const QJsonObject es256{{"alg", "ES256"}, {"kid", "k1"}};
    // Copies the valid claims and replaces one of them, so a refused case differs from the
    // accepted one in that claim alone.
    const auto with = [&](const char* name, const QJsonValue& value) {
        QJsonObject claims = good;
        claims.insert(name, value);
        return claims;
    };
    const struct {
        const char* what;
        QString token;
        bool accepted;
    } cases[] = {
        {"valid", jwt(es256, good, issuerKey), true},
        {"audience list naming us", jwt(es256, with("aud", QJsonArray{"x", "https://app.example/id"}), issuerKey),
            true},
        {"signed by another key", jwt(es256, good, otherKey), false},
        {"unknown key id", jwt({{"alg", "ES256"}, {"kid", "k2"}}, good, issuerKey), false},
        {"RS256", jwt({{"alg", "RS256"}, {"kid", "r1"}}, good, rs256(issuerRsa)), true},
        {"PS256", jwt({{"alg", "PS256"}, {"kid", "r1"}}, good, ps256(issuerRsa)), true},
        {"RS256 without a key id, one RSA key", jwt({{"alg", "RS256"}}, good, rs256(issuerRsa)), true},
        {"RS256 by another RSA key", jwt({{"alg", "RS256"}, {"kid", "r1"}}, good, rs256(otherRsa)), false},
        {"PS256 named, RS256 signed", jwt({{"alg", "PS256"}, {"kid", "r1"}}, good, rs256(issuerRsa)), false},
        {"RS256 named over the EC key", jwt({{"alg", "RS256"}, {"kid", "k1"}}, good, issuerKey), false},
        {"unsigned (none)", jwt({{"alg", "none"}}, good, [](const QByteArray&) { return QByteArray(); }), false},
        // HMAC keyed with the published public key: the confusion attack on RSA issuers.
        {"HS256",
            jwt({{"alg", "HS256"}, {"kid", "r1"}}, good,
                [&](const QByteArray& input) {
                    // The secret is the base64url text of the modulus, which /jwks hands out to
                    // everyone. The issuer's private key takes no part in this signature, so the
                    // token must be refused.
                    const QByteArray secret = issuerRsa.jwk("r1").value("n").toString().toLatin1();
                    unsigned char mac[32];
                    size_t length = 0;
                    EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, secret.constData(), size_t(secret.size()),
                        reinterpret_cast<const unsigned char*>(input.constData()), size_t(input.size()), mac,
                        sizeof mac, &length);
                    return QByteArray(reinterpret_cast<const char*>(mac), qsizetype(length));
                }),
            false},
        {"another issuer", jwt(es256, with("iss", "https://evil.example/"), issuerKey), false},
        {"another audience", jwt(es256, with("aud", "https://other.example/id"), issuerKey), false},
        {"expired", jwt(es256, with("exp", double(now - 3600)), issuerKey), false},
        {"not a JWT", "garbage", false},
    };
    // Every case gets its own store and client, so a user accepted in one case cannot make the
    // next one look accepted.
    for (const auto& c : cases) {
        idToken = c.token;
        auto store = platform::makeMemorySecureStore();
        // The access token ran out 10 s ago and a refresh token is present, so init() has to go to
        // the token endpoint, where the ID token of this case is waiting.
        const QJsonObject stored{
            {"access_token", "old-access"}, {"refresh_token", "refresh"}, {"expires_at", double(now - 10)}};
        run(store->write("oidc_tokens", QString::fromUtf8(QJsonDocument(stored).toJson())));
        OidcClientSettings settings;
        settings.clientId = "https://app.example/id";
        settings.redirectUri = QUrl("http://127.0.0.1:4400/redirect.html");
        OidcClient client(settings, QUrl(issuer.url("/.well-known/openid-configuration")), store, {});
        run(client.init()); // the stored token has expired: init refreshes it
        const auto user = client.currentUser();
        // The token endpoint answers 200 with a new access token in the refused cases too. Having
        // no user there shows that the ID token decides, not the success of the request.
        EXPECT_EQ(user.has_value(), c.accepted) << c.what;
        if (c.accepted) {
            // "new-access" proves that the user comes from the refresh and not from the stored
            // "old-access"; the subject is the one in the signed claims.
            EXPECT_EQ(user->accessToken, "new-access") << c.what;
            EXPECT_EQ(user->subject, "https://me.example/#me") << c.what;
        }
    }
}
