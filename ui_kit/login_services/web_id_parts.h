#pragma once

#include <QString>

#include <optional>

namespace tessary::ui {

// A WebID split for display: server and user name ("https://pod.example/alice/profile/card#me" is
// the host "pod.example" and the user "alice").
struct WebIdParts {
    QString source;
    QString scheme = QStringLiteral("https");
    QString host;
    int port = 0;
    QString userName; // the first path segment when the path has at least two and it is not "profile", else empty

    // Nothing for an empty text, one that does not parse, or an address without a host.
    static std::optional<WebIdParts> tryParse(const QString& webId);
    // hostWithUsername of a parsable text, else the text without its scheme and "/profile/card#me".
    static QString formatForDisplay(const QString& webId);
    // The server of a parsable text; of another, its first and third "/"-parts joined by "//".
    static QString serverOf(const QString& webId);

    QString hostWithUsername() const;
    QString serverUri() const;
    QString profileCardUrl() const;
};

} // namespace tessary::ui
