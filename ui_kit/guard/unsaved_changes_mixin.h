#pragma once

#include "ui_kit/guard/solid_window_close_guard.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// What an editing page's view-model supplies to the unsaved-changes behaviour.
class UnsavedChangesPage {
public:
    virtual ~UnsavedChangesPage() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // Pages without a validity test are always valid.
    virtual bool isValid() const { return true; }
    // True when saved. Reports its own failures; may also raise.
    virtual QCoro::Task<bool> saveChanges() = 0;
};

// Placed inside an editing page: while the page exists its window cannot close without asking it,
// and Cancel asks before throwing changes away. `page` is the page's view-model.
class UnsavedChangesMixin : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit UnsavedChangesMixin(QQuickItem* parent = nullptr);
    ~UnsavedChangesMixin() override;

    QObject* page() const { return _pageObject; }
    void setPage(QObject* page);
    void setGuard(SolidWindowCloseGuard* guard) { _guard = guard; }

    QCoro::Task<bool> resolveUnsavedOnWindowClose();
    QCoro::Task<void> cancel();
    // Save; close the page when saved and still shown.
    QCoro::Task<void> saveAndClose();

    Q_INVOKABLE void requestCancel() { cancel(); }
    Q_INVOKABLE void requestSave() { saveAndClose(); }

Q_SIGNALS:
    void pageChanged();
    // The page should close now.
    void closeRequested();

protected:
    void componentComplete() override;

private:
    static QCoro::Task<bool> resolveFor(QPointer<UnsavedChangesMixin> mixin);
    UnsavedChangesPage* target() const;
    QQuickItem* context() { return parentItem() ? parentItem() : this; }

    QPointer<QObject> _pageObject;
    SolidWindowCloseGuard* _guard = &SolidWindowCloseGuard::instance();
    SolidWindowCloseGuard::ResolverId _registration = 0;
};

} // namespace tessary::ui
