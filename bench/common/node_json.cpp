#include "bench/common/node_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace tessary {

std::optional<NodeJsonTimes> nodeJsonTimes(const std::string& text, int runs)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("portfolio.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return std::nullopt;
    file.close();
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(TESSARY_NODE_BENCH), file.fileName(), QString::number(runs)});
    if (!node.waitForFinished(300000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        return std::nullopt;
    const QJsonObject times = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    return NodeJsonTimes{times.value(QStringLiteral("parseMs")).toDouble(),
                         times.value(QStringLiteral("stringifyMs")).toDouble()};
}

} // namespace tessary
