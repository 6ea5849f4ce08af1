// The charts on the heavy generated portfolio: the series of all its accounts, then the Charts
// page in a real window (each drawing in a process of its own, for its memory): time to the
// first frame, to the frame with every shape drawn, and the longest stall of the UI thread from
// the page's creation through a change of layout and period. Our Qt Quick Shapes drawing runs
// against the Qt Charts QML module fed the same points, when that module is installed.
#include "app/models/account_series.h"
#include "app/screens/charts_screen_model.h"
#include "app/services/app_provider.h"
#include "app/services/exchange_service.h"
#include "app/services/series_rates.h"
#include "bench/common/generated_portfolio.h"
#include "bench/common/timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#ifdef TESSARY_HAVE_QT_CHARTS
#include <QApplication>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QXYSeries>
#endif

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tessary;

namespace {

using bench::bestMs;
using bench::kRuns;
using bench::peakRssKb;

// Prints one figure; a target of 0 means there is none and leaves out the verdict. "OVER" is only
// text here: main() compares the figures again for the exit code.
void report(const char* what, double value, double target, const char* unit)
{
    if (target > 0)
        std::printf("  %-58s %9.1f %s   target < %4.0f %s   %s\n", what, value, unit, target, unit,
            value < target ? "ok" : "OVER");
    else
        std::printf("  %-58s %9.1f %s\n", what, value, unit);
}

// Each drawing process builds its own state from the same rate and the same generated portfolio as
// main(), so the figures belong to the same data.
void setUpState(AppProvider& state)
{
    ExchangeService::setRates(RateTable{{"USD", 0.65}});
    state.importAccounts(generatedPortfolio());
    state.setStartupPhase(StartupPhase::ready);
}

// Watches the UI thread: the longest gap between ticks of a 1 ms timer.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        _timer.setInterval(1);
        _timer.setTimerType(Qt::PreciseTimer);
        // A blocked thread cannot run the tick, so the next one comes late by the length of the
        // block: 40 ms of work between two ticks shows as a gap of about 40.
        connect(&_timer, &QTimer::timeout, this, [this] {
            _longest = std::max(_longest, double(_clock.nsecsElapsed()) / 1e6);
            _clock.restart();
        });
    }
    // Forgets the earlier maximum, so one watch can measure several phases in turn. It must run
    // before longestMs(), which reads a clock that is not valid until then.
    void start()
    {
        _longest = 0;
        _clock.start();
        _timer.start();
    }
    // Counts the gap still open as well: with a longest gap of 12 ms so far and the last tick 30
    // ms ago, the answer is 30. Without that, a stall just before the reading would be missed.
    double longestMs() const { return std::max(_longest, double(_clock.nsecsElapsed()) / 1e6); }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    double _longest = 0;
};

// The figures of one drawing process. The order of the fields matters, as runOnce() fills them by
// position; -1 stands for a time that was not measured.
struct Marks {
    double coldFirstFrameMs = -1;
    double coldStallMs = 0;
    double firstFrameMs = -1;
    double drawnMs = -1;
    double stallMs = 0;
    double changeStallMs = 0;
    // Read once the empty window has shown a frame, before the page is made; peakKb is read at the
    // end. Only their difference is reported.
    long baseKb = 0;
    long peakKb = 0;
};

// Hands the marks to the parent process as a single line of JSON on standard output. The keys have
// to match those runOnce() reads, where a missing one would silently become its default.
void print(const Marks& m)
{
    std::printf("%s\n",
        QJsonDocument(
            QJsonObject{{"coldFirstFrameMs", m.coldFirstFrameMs}, {"coldStallMs", m.coldStallMs},
                {"firstFrameMs", m.firstFrameMs}, {"drawnMs", m.drawnMs}, {"stallMs", m.stallMs},
                {"changeStallMs", m.changeStallMs}, {"baseKb", qint64(m.baseKb)}, {"peakKb", qint64(m.peakKb)}})
            .toJson(QJsonDocument::Compact)
            .constData());
}

// Waits for frames until `done` holds after one, then hands the elapsed time over.
void afterFrames(QQuickWindow* window, std::function<bool()> done, std::function<void()> then)
{
    // frameSwapped comes from the render thread: calls queued before the disconnect still arrive.
    struct Wait {
        QMetaObject::Connection connection;
        bool over = false;
    };
    // Shared because the handler needs the connection, which is known only after connect() has
    // returned, and because both outlive this call.
    auto wait = std::make_shared<Wait>();
    wait->connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        if (wait->over || !done()) {
            // A scene in which nothing changes swaps no further frame, so each unsuccessful check
            // has to ask for the next one or the wait would never end.
            if (!wait->over)
                window->update();
            return;
        }
        wait->over = true;
        QObject::disconnect(wait->connection);
        // The continuation runs from the event loop on a later turn, outside this handler; it may
        // start another afterFrames() on the same window.
        QTimer::singleShot(0, window, then);
    });
    // Asks for the first frame, as a window already at rest would not swap one by itself.
    window->update();
}

// The model starts as null and keeps the Loader inactive, so the window can show an empty frame
// first. Setting the model creates the page, and setting null again removes it.
const QByteArray kShapesPage = R"(
import QtQuick
import QtQuick.Controls
import Tessary.UiKit
import Tessary.App
Window {
    id: root
    width: 1280
    height: 800
    visible: true
    color: SolidTheme.background
    property ChartsScreenModel model: null
    Loader {
        anchors.fill: parent
        active: root.model !== null
        sourceComponent: ChartsScreen { screenModel: root.model }
    }
}
)";

// Runs as a chain of callbacks: empty frame, memory reading, first page, page removed, second
// page, changes of layout and period, then print and quit. The callbacks hold the locals by
// reference, which works because app.exec() keeps this frame alive until quit().
int drawShapes(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppProvider state;
    setUpState(state);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(TESSARY_QML_IMPORT_DIR));
    engine.loadData(kShapesPage);
    // Without a root object the QML failed to load; the exit code 1 makes runOnce() report that
    // nothing was drawn.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    Marks marks;
    StallWatch watch;
    QElapsedTimer clock;
    ChartsScreenModel* model = nullptr;
    // Holds when no visible shape has a status other than 1. Hidden shapes are passed over, so
    // they cannot hold up the wait. A page without shapes also counts as ready, which is why
    // makePage() asks the model for data first.
    const auto shapesReady = [window] {
        for (QQuickItem* item : window->contentItem()->findChildren<QQuickItem*>())
            if (QByteArray(item->metaObject()->className()).startsWith("QQuickShape") && item->isVisible()
                && item->property("status").toInt() != 1)
                return false;
        return true;
    };
    // The page made as the frame makes it (its model over the state, then the QML), until a frame
    // shows the charts with every shape drawn; `done` gets the marks.
    const auto makePage = [&](std::function<void(double firstMs, double drawnMs, double stallMs)> done) {
        // Both clocks start before the model is made, so its construction and computing count
        // towards the times and the stall.
        watch.start();
        clock.start();
        model = new ChartsScreenModel(&state, &app);
        model->setPeriod(ChartsScreenModel::all);
        // The Loader is not asynchronous, so this assignment builds the whole page on the UI
        // thread before it returns, and the watch sees that as part of the stall.
        window->setProperty("model", QVariant::fromValue<QObject*>(model));
        // Outlives makePage(), which returns long before the frames arrive; -1 means that no frame
        // with data has been seen yet.
        auto first = std::make_shared<double>(-1);
        afterFrames(
            window,
            [&, first] {
                // Frames shown while the model still computes, or has nothing to show, do not
                // count as the first frame.
                if (model->computing() || !model->hasData())
                    return false;
                // Stamped once, while the wait may go on for the shapes: data first shown at 120
                // ms and shapes complete at 180 ms give 120 and 180.
                if (*first < 0)
                    *first = double(clock.nsecsElapsed()) / 1e6;
                return shapesReady();
            },
            [&, first, done] { done(*first, double(clock.nsecsElapsed()) / 1e6, watch.longestMs()); });
    };
    afterFrames(
        window, [] { return true; },
        [&] {
            // Taken after a frame of the empty window, so the cost of the application, the
            // portfolio and the window itself is not charged to the page.
            marks.baseKb = peakRssKb();
            // The first time in the process loads the Shapes module and the kit's controls the page uses.
            makePage([&](double firstMs, double drawnMs, double stallMs) {
                marks.coldFirstFrameMs = firstMs;
                marks.coldStallMs = stallMs;
                (void)drawnMs;
                // The page goes before its model does: clearing the property unloads it, and
                // deleteLater() leaves the model alive until control is back in the event loop.
                // The frame awaited next shows the window empty again.
                window->setProperty("model", QVariant::fromValue<QObject*>(nullptr));
                model->deleteLater();
                afterFrames(
                    window, [] { return true; },
                    [&] {
                        // Made again, as when the user comes back to it.
                        makePage([&](double firstMs2, double drawnMs2, double stallMs2) {
                            marks.firstFrameMs = firstMs2;
                            marks.drawnMs = drawnMs2;
                            marks.stallMs = stallMs2;
                            // A change of layout, then of period: the same drawing again.
                            watch.start();
                            // The marks of the second page are stored by now, so the restarted
                            // watch measures the changes alone.
                            model->setStacked(false);
                            afterFrames(window, shapesReady, [&] {
                                // No frame is awaited between these three calls, so the drawing
                                // waited for is the one of the whole period, stacked.
                                model->setPeriod(ChartsScreenModel::fiveYears);
                                model->setPeriod(ChartsScreenModel::all);
                                model->setStacked(true);
                                afterFrames(window, shapesReady, [&] {
                                    // Covers both redraws, as the watch was not restarted between
                                    // them: stalls of 20 and 35 ms give 35.
                                    marks.changeStallMs = watch.longestMs();
                                    marks.peakKb = peakRssKb();
                                    print(marks);
                                    QCoreApplication::quit();
                                });
                            });
                        });
                    });
            });
        });
    return app.exec();
}

#ifdef TESSARY_HAVE_QT_CHARTS
// drawQtCharts() finds the chart and both axes by these object names.
const QByteArray kQtChartsPage = R"(
import QtQuick
import QtCharts
Window {
    width: 1280
    height: 800
    visible: true
    ChartView {
        objectName: "chart"
        anchors.fill: parent
        antialiasing: true
        legend.visible: false
        DateTimeAxis { id: time; objectName: "time" }
        ValueAxis { id: value; objectName: "value" }
    }
}
)";

// The same figures as the Shapes page draws: every account's AUD line and the total's steps.
int drawQtCharts(int argc, char** argv)
{
    // Qt Charts rests on the Graphics View framework of Qt Widgets, so a QGuiApplication is not
    // enough here.
    QApplication app(argc, argv);
    AppProvider state;
    setUpState(state);
    QQmlApplicationEngine engine;
    engine.loadData(kQtChartsPage);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* chart = window->findChild<QQuickItem*>(QStringLiteral("chart"));
    auto* timeAxis = chart->findChild<QObject*>(QStringLiteral("time"));
    auto* valueAxis = chart->findChild<QObject*>(QStringLiteral("value"));
    Marks marks;
    StallWatch watch;
    QElapsedTimer clock;
    // createSeries() is called by name through the meta-object system. The points go in with one
    // replace(), which is far cheaper than appending them singly.
    const auto addLine = [&](const QList<QPointF>& points) {
        QAbstractSeries* series = nullptr;
        QMetaObject::invokeMethod(chart, "createSeries", Q_RETURN_ARG(QAbstractSeries*, series),
            Q_ARG(int, int(QAbstractSeries::SeriesTypeLine)), Q_ARG(QString, QString()),
            Q_ARG(QAbstractAxis*, qobject_cast<QAbstractAxis*>(timeAxis)),
            Q_ARG(QAbstractAxis*, qobject_cast<QAbstractAxis*>(valueAxis)));
        if (auto* xy = qobject_cast<QXYSeries*>(series))
            xy->replace(points);
    };
    afterFrames(
        window, [] { return true; },
        [&] {
            marks.baseKb = peakRssKb();
            // The clocks start before the series are computed, as on the Shapes page, where the
            // model's computing is also timed.
            watch.start();
            clock.start();
            QList<AccountSeries> all;
            for (const Account& a : state.accounts())
                all.append(AccountSeries::of(a, latestRates()));
            const PortfolioTotals totals = PortfolioTotals::of(all);
            double hi = 0;
            for (const AccountSeries& s : all) {
                // A closed account gets no line of its own, but it is still part of the totals,
                // which were computed from the full list.
                if (s.closed)
                    continue;
                QList<QPointF> line;
                line.reserve(s.points.size());
                for (const SeriesPoint& p : s.points)
                    if (p.valueAud)
                        line.append(QPointF(double(p.date.usecsSinceEpoch() / 1000), *p.valueAud));
                addLine(line);
            }
            QList<QPointF> steps;
            steps.reserve(totals.steps.size() * 2);
            for (const auto& s : totals.steps) {
                const double x = double(s.date.usecsSinceEpoch() / 1000);
                // A corner at the old height makes the line a staircase: totals of 100 at time 1
                // and 150 at time 2 give (1,100), (2,100), (2,150). Hence the room reserved for
                // two points a step.
                if (!steps.isEmpty())
                    steps.append(QPointF(x, steps.last().y()));
                steps.append(QPointF(x, s.total));
                hi = std::max(hi, s.total);
            }
            addLine(steps);
            timeAxis->setProperty("min", QDateTime::fromMSecsSinceEpoch(qint64(steps.first().x())));
            timeAxis->setProperty("max", QDateTime::fromMSecsSinceEpoch(qint64(steps.last().x())));
            valueAxis->setProperty("min", 0);
            valueAxis->setProperty("max", hi);
            afterFrames(
                window, [] { return true; },
                [&] {
                    // One frame stands for both figures, since nothing like the shapes' status is
                    // awaited here.
                    marks.firstFrameMs = marks.drawnMs = double(clock.nsecsElapsed()) / 1e6;
                    marks.stallMs = watch.longestMs();
                    // A change of the visible range redraws every series.
                    watch.start();
                    valueAxis->setProperty("max", hi * 1.5);
                    afterFrames(
                        window, [] { return true; },
                        [&] {
                            marks.changeStallMs = watch.longestMs();
                            marks.peakKb = peakRssKb();
                            print(marks);
                            QCoreApplication::quit();
                        });
                });
        });
    return app.exec();
}
#endif

// Starts this same program again with "--draw MODE" and reads its marks. The child's error output
// goes straight through to ours, so messages about a failed drawing stay visible.
bool runOnce(const char* program, const char* mode, Marks& out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {QStringLiteral("--draw"), QString::fromLatin1(mode)});
    // False also covers a child that never started and one still running after 300000 ms, that is
    // five minutes.
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return false;
    // Only the last line counts, so other output before it does no harm. Trimming comes first, as
    // the final line break would otherwise leave an empty last piece.
    const QJsonObject o = QJsonDocument::fromJson(child.readAllStandardOutput().trimmed().split('\n').last()).object();
    // Text that is no JSON object, or no output at all, parses to an empty object.
    if (o.isEmpty())
        return false;
    out = Marks{o["coldFirstFrameMs"].toDouble(-1), o["coldStallMs"].toDouble(), o["firstFrameMs"].toDouble(),
        o["drawnMs"].toDouble(), o["stallMs"].toDouble(), o["changeStallMs"].toDouble(), long(o["baseKb"].toInteger()),
        long(o["peakKb"].toInteger())};
    return true;
}

// The best of a few runs for each figure: a busy machine only ever adds time.
bool runDrawing(const char* program, const char* mode, Marks& best)
{
    constexpr int kDrawRuns = 3;
    for (int i = 0; i < kDrawRuns; ++i) {
        Marks m;
        if (!runOnce(program, mode, m))
            return false;
        // The first run is taken whole: the defaults of Marks, -1 and 0, would win every
        // comparison below.
        if (i == 0) {
            best = m;
            continue;
        }
        // Each time is minimised by itself, so the result can mix figures of different runs.
        best.coldFirstFrameMs = std::min(best.coldFirstFrameMs, m.coldFirstFrameMs);
        best.coldStallMs = std::min(best.coldStallMs, m.coldStallMs);
        best.firstFrameMs = std::min(best.firstFrameMs, m.firstFrameMs);
        best.drawnMs = std::min(best.drawnMs, m.drawnMs);
        best.stallMs = std::min(best.stallMs, m.stallMs);
        best.changeStallMs = std::min(best.changeStallMs, m.changeStallMs);
        // Peak and base stay a pair from one run. With 300 over 100 and then 260 over 80, the
        // second is kept for its difference of 180; separate minima could give a difference that
        // no run had.
        if (m.peakKb - m.baseKb < best.peakKb - best.baseKb) {
            best.peakKb = m.peakKb;
            best.baseKb = m.baseKb;
        }
    }
    return true;
}

} // namespace

// Without arguments it measures and reports; with "--draw MODE" it is the child that draws. It
// exits with 0 when the targets are met, 1 when one is missed or a drawing fails, and 2 for a
// drawing this build does not know.
int main(int argc, char** argv)
{
    // Decided before any application object exists, as a process may have only one and each
    // drawing makes its own kind.
    if (argc == 3 && QByteArray(argv[1]) == "--draw") {
        if (QByteArray(argv[2]) == "shapes")
            return drawShapes(argc, argv);
#ifdef TESSARY_HAVE_QT_CHARTS
        if (QByteArray(argv[2]) == "qtcharts")
            return drawQtCharts(argc, argv);
#endif
        return 2;
    }

    QCoreApplication app(argc, argv);
    ExchangeService::setRates(RateTable{{"USD", 0.65}});
    const QList<Account> portfolio = generatedPortfolio();
    const RateOnDay rates = latestRates();
    QList<AccountSeries> series;
    const double seriesMs = bestMs([&] {
        // Emptied on each pass, or repeated runs would pile up the accounts and falsify the point
        // count below.
        series.clear();
        for (const Account& a : portfolio)
            series.append(AccountSeries::of(a, rates));
    });
    qsizetype points = 0;
    for (const AccountSeries& s : series)
        points += s.points.size();
    PortfolioTotals totals;
    IncomeByYear income;
    const double totalsMs = bestMs([&] {
        totals = PortfolioTotals::of(series);
        income = IncomeByYear::of(series);
    });

    // The page's shapes from the computed series, for a 1280 px window: both layouts.
    AppProvider state;
    state.importAccounts(portfolio);
    ChartsScreenModel page(&state);
    page.setPeriod(ChartsScreenModel::all);
    // The series arrive while events are handled; WaitForMoreEvents sleeps until there are some
    // instead of spinning.
    while (page.computing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page.setPlotSize(QSizeF(1200, 340));
    // Lets events queued by the new plot size run now rather than inside the timing.
    QCoreApplication::processEvents();
    // A pass switches to one layout and back, so each later pass starts from the stacked one. The
    // time is halved for a single layout: 8 ms for the pair is reported as 4.
    const double layoutMs = bestMs([&] {
        page.setStacked(false);
        page.setStacked(true);
    }) / 2;

    std::printf("charts: %d accounts, %lld points\n", int(portfolio.size()), qlonglong(points));
    report("series of every account", seriesMs, 50, "ms");
    report("total over time and income by financial year", totalsMs, 0, "ms");
    report("the page's shapes from them (one layout, 1200 px)", layoutMs, 0, "ms");

    struct Drawing {
        const char* mode;
        const char* title;
        bool page; // the page's targets apply
    };
    const Drawing drawings[] = {
        {"shapes", "Charts page, Qt Quick Shapes", true},
#ifdef TESSARY_HAVE_QT_CHARTS
        {"qtcharts", "Qt Charts QML, the same lines (QApplication)", false},
#endif
    };
    // Repeats the limit of 50 given to report() above; the two have to change together.
    int failures = seriesMs < 50 ? 0 : 1;
    for (const Drawing& d : drawings) {
        Marks m;
        std::printf("%s\n", d.title);
        // A drawing that fails counts against the exit code, but the remaining ones are still
        // measured.
        if (!runDrawing(argv[0], d.mode, m)) {
            std::printf("  did not draw\n");
            ++failures;
            continue;
        }
        // Only the Shapes drawing measures a cold start; for Qt Charts the value stays at -1 and
        // these lines are left out.
        if (m.coldFirstFrameMs >= 0) {
            report("first time in the process: first frame with the charts", m.coldFirstFrameMs, 0, "ms");
            report("first time in the process: longest UI-thread stall", m.coldStallMs, 0, "ms");
        }
        report("first frame with the charts, from making the page", m.firstFrameMs, d.page ? 200 : 0, "ms");
        report("every shape drawn", m.drawnMs, 0, "ms");
        report("longest UI-thread stall while drawing", m.stallMs, d.page ? 50 : 0, "ms");
        report("longest UI-thread stall redrawing after a change", m.changeStallMs, d.page ? 50 : 0, "ms");
        report("memory added by the page (peak RSS)", double(m.peakKb - m.baseKb) / 1024, 0, "MB");
        // The same limits as in the report lines above. Several missed targets of one drawing add
        // a single failure.
        if (d.page && (m.firstFrameMs >= 200 || m.stallMs >= 50 || m.changeStallMs >= 50))
            ++failures;
    }
#ifndef TESSARY_HAVE_QT_CHARTS
    std::printf("Qt Charts QML: not installed (qt6-charts-dev, qml6-module-qtcharts), not compared\n");
#endif
    return failures == 0 ? 0 : 1;
}
