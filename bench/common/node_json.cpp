/*
 * Runs Node as a child process that gets the text through a temporary file and then answers one
 * JSON line of timings for each newline written to its input. The process stays up between rounds,
 * until the destructor ends it.
 */
#include "bench/common/node_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tessary {

std::unique_ptr<NodeJson> NodeJson::start(const std::string& text)
{
    std::unique_ptr<NodeJson> node(new NodeJson);
    QFile file(node->_dir.filePath(QStringLiteral("portfolio.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return nullptr;
    // Closing flushes the text to disk before Node is started on it.
    file.close();
    node->_node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node->_node.start(QStringLiteral("node"), {QStringLiteral(TESSARY_NODE_BENCH), file.fileName()});
    if (!node->_node.waitForStarted() || !node->round())
        return nullptr;
    node->_best = {1e300, 1e300}; // a warm-up round, as ours get one
    return node;
}

NodeJson::~NodeJson()
{
    if (_node.state() == QProcess::NotRunning)
        return;
    // End of input is the signal to quit; Node has ten seconds before it is killed.
    _node.closeWriteChannel();
    if (!_node.waitForFinished(10000))
        _node.kill();
    _node.waitForFinished();
}

std::optional<NodeJsonTimes> NodeJson::round()
{
    _node.write("\n");
    // Output may arrive in pieces, so this waits up to five minutes for each until a whole line is
    // there.
    while (!_node.canReadLine())
        if (!_node.waitForReadyRead(300000))
            return std::nullopt;
    const QJsonObject times = QJsonDocument::fromJson(_node.readLine()).object();
    if (!times.contains(QStringLiteral("parseMs")))
        return std::nullopt;
    const NodeJsonTimes now{
        times.value(QStringLiteral("parseMs")).toDouble(), times.value(QStringLiteral("stringifyMs")).toDouble()};
    // Each minimum is kept separately, so the two may come from different rounds.
    _best = {std::min(_best.parseMs, now.parseMs), std::min(_best.stringifyMs, now.stringifyMs)};
    return now;
}

} // namespace tessary
