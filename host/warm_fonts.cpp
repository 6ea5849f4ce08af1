#include "host/warm_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace tessary::host {

void warmFonts()
{
    // The icon font is read from a compressed file (WOFF2) where the system has one: the first
    // face costs several milliseconds.
    const struct {
        const char* family;
        QFont::Weight weight;
        const char* sample;
    } faces[] = {
        {"Material Icons", QFont::Normal, "account_balance"},
        {"Roboto", QFont::Normal, "Tessary 0123456789"},
        {"Roboto", QFont::Medium, "Tessary 0123456789"},
        {"Roboto", QFont::Bold, "Tessary 0123456789"},
    };
    for (const auto& face : faces) {
        QFont font(QString::fromLatin1(face.family));
        font.setWeight(face.weight);
        font.setPixelSize(16);
        const QFontMetricsF metrics(font);
        (void)metrics.horizontalAdvance(QString::fromLatin1(face.sample));
    }
}

} // namespace tessary::host
