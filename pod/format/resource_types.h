#pragma once

#include <QString>

#include <optional>

namespace tessary::pod {

enum class ResourceStatus { exist, notExist, unknown, forbidden };

// `auto_`: looked up from the resource name's extension (`auto` is taken by the language).
enum class ResourceContentType { turtleText, binary, directory, any, auto_ };

enum class PathType { relativeToData, relativeToApp, relativeToPod, absoluteUrl };

enum class EncryptionStatus { encrypted, notEncrypted, notExist, forbidden, unknown };

QString resourceStatusName(ResourceStatus status);
QString encryptionStatusName(EncryptionStatus status);
// "data", "app", "pod" or "url" (as the command line spells them); nothing for anything else.
std::optional<PathType> pathTypeFromName(const QString& name);

// The media type of a file name or URL by its extension (case-insensitive); nothing when unknown.
std::optional<QString> mediaTypeForName(const QString& nameOrUrl);

// The "Content-Type" sent with a content type; `auto_` looks the URL's extension up, "*/*" when unknown.
QString mediaTypeFor(ResourceContentType type, const QString& url);

// True when the URL ends in ".ttl" in any letter case (the read-side test; writes check ".ttl" exactly).
bool hasTurtleExtension(const QString& url);

} // namespace tessary::pod
