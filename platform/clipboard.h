#pragma once

#include <QString>

namespace tessary::platform {

// The desktop's clipboard (plain text only).
class Clipboard {
public:
    static constexpr const char* serviceName = "clipboard";
    virtual ~Clipboard() = default;

    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace tessary::platform
