// The text field's outline drawn by OpenGL under Xvfb, as the user sees it: the software renderer
// of the other control tests clips to whole pixels and hides what is checked here.
#include "quick_fixture.h"

#include <QImage>

// The bottom edge runs as one line under the floated label's gap, also on a box at a fractional
// position, as fields below a text line of fractional height are.
TEST_F(QuickFixture, FieldOutlineBottomEdgeIsOneLineUnderTheLabelGap)
{
    window->resize(1280, 800);
    for (const double y : {10.0, 10.25, 10.5, 10.75, 427.5}) {
        std::unique_ptr<QQuickItem> root(load(QStringLiteral(R"(
import QtQuick
import Tessary.UiKit
Rectangle {
    color: "white"
    M3Outline { y: %1; x: 8; width: 392; height: 56; label: "Balance after"; floated: true; color: "black" }
}
)")
                                                  .arg(y)
                                                  .toUtf8()));
        ASSERT_NE(root, nullptr);
        QTest::qWait(50);
        const QImage shot = window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        // The rows around the bottom edge, in a column beside the gap and in every column under it.
        const auto rows = [&](int x) {
            QList<QRgb> column;
            for (int r = int(y) + 52; r < int(y) + 60; ++r)
                column.append(shot.pixel(x, r));
            return column;
        };
        const QList<QRgb> beside = rows(8 + 8);
        EXPECT_NE(beside, QList<QRgb>(beside.size(), qRgb(255, 255, 255))) << "the edge is drawn beside the gap";
        for (int x = 8 + 12; x < 8 + 120; ++x)
            ASSERT_EQ(rows(x), beside) << "column " << x << " at y " << y;
    }
}
