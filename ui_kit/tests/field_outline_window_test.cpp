// The text field's outline drawn by OpenGL under Xvfb, as the user sees it: the software renderer
// of the other control tests clips to whole pixels and hides what is checked here.
#include "quick_fixture.h"

#include <QImage>

// The bottom edge runs as one line under the floated label's gap and past both its ends, also on
// a box at a fractional position, as fields below a text line of fractional height are.
TEST_F(QuickFixture, FieldOutlineBottomEdgeIsOneLineUnderTheLabelGap)
{
    window->resize(1280, 800);
    const struct {
        double x, y;
        const char* label;
    } places[] = {{8, 10, "Type"}, {8, 10.25, "Balance after"}, {8, 10.5, "Date"}, {8.5, 10.75, "Type"},
        {8.3, 427.5, "Balance after"}, {8.7, 10.5, "Amount"}, {24, 625, "Type"}};
    for (const auto [x0, y, label] : places) {
        std::unique_ptr<QQuickItem> root(load(QStringLiteral(R"(
import QtQuick
import Tessary.UiKit
Rectangle {
    color: "white"
    M3Outline { x: %1; y: %2; width: 392; height: 56; label: "%3"; floated: true; color: "black" }
}
)")
                                                  .arg(x0)
                                                  .arg(y)
                                                  .arg(QLatin1String(label))
                                                  .toUtf8()));
        ASSERT_NE(root, nullptr);
        QTest::qWait(50);
        const QImage shot = window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        // The rows around the bottom edge, in a column left of the gap and in every column from there
        // to the right-hand corner.
        const auto rows = [&](int x) {
            QList<QRgb> column;
            for (int r = int(y) + 52; r < int(y) + 60; ++r)
                column.append(shot.pixel(x, r));
            return column;
        };
        const int left = int(x0) + 8;
        const QList<QRgb> beside = rows(left);
        EXPECT_NE(beside, QList<QRgb>(beside.size(), qRgb(255, 255, 255))) << "the edge is drawn beside the gap";
        for (int x = left; x < int(x0) + 392 - 8; ++x)
            ASSERT_EQ(rows(x), beside) << "column " << x << " of the box at " << x0 << ", " << y;
    }
}
