/*
 * Opens a shown 800 by 600 window with a QML engine for a test, and drives what is loaded into it.
 * A test calls load first; the helpers then find objects by name, either among QObject children or
 * down the visual tree, and send mouse and key events to the window. Waiting runs the event loop
 * in short turns, so animations and queued calls go on while a condition is polled.
 */
#pragma once

#include "ui_kit/tests/gtest_qt.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// A real window with our QML module importable, for driving elements with mouse and keys.
class QuickFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral(TESSARY_QML_IMPORT_DIR));
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 600);
        window->show();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first, because the items it owns were created by the engine and must not
        // outlive it.
        window.reset();
        engine.reset();
    }

    // Creates `qml` inside the window's content, filling it.
    QQuickItem* load(const QByteArray& qml, const QVariantMap& properties = {})
    {
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("file:///test/Page.qml")));
        QObject* object = component.createWithInitialProperties(properties);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value;
        // callers check for null.
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item)
            return nullptr;
        item->setParentItem(window->contentItem());
        // The visual parent makes the item appear, while the QObject parent owns it and puts it
        // within reach of findChildren.
        item->setParent(window->contentItem());
        item->setSize(window->contentItem()->size());
        return item;
    }

    template <class Done> bool waitUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(4000))
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            // The condition is tested before the clock, so one that already holds returns true
            // without handling any events.
            if (clock.elapsed() > limit.count())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // An open popup (dialog) by object name; null when none opens in time.
    QObject* openPopup(const char* name, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
    {
        QObject* found = nullptr;
        waitUntil(
            [&] {
                // Popups are QObjects but not items, so they are searched among the QObject
                // children.
                for (QObject* o : window->contentItem()->findChildren<QObject*>(QString::fromLatin1(name)))
                    if (o->property("opened").toBool())
                        found = o;
                return found != nullptr;
            },
            limit);
        return found;
    }

    int openPopups()
    {
        int n = 0;
        for (QObject* o : window->contentItem()->findChildren<QObject*>())
            if (o->inherits("QQuickPopup") && o->property("visible").toBool())
                ++n;
        return n;
    }

    // By visual tree as well: views create their delegates without a QObject parent.
    static QQuickItem* findItem(QQuickItem* root, const QString& name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = findItem(child, name))
                return found;
        return nullptr;
    }

    void click(QObject* root, const char* name)
    {
        auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name));
        if (!item)
            item = findItem(window->contentItem(), QString::fromLatin1(name));
        // ASSERT leaves click alone; the calling test carries on after a missing item.
        ASSERT_NE(item, nullptr) << name;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Types `text` into the focused item, one key press per character (QTest has no keyClicks for windows).
    void typeText(const QString& text)
    {
        for (const QChar c : text) {
            // The key code is 0 and the character travels as the event's text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window.get(), &press);
            QCoreApplication::sendEvent(window.get(), &release);
        }
    }

    void clickOutside() { QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(4, 4)); }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};
