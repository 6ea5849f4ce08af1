#pragma once

#include "app/services/app_provider.h"
#include "app/services/last_good_copy.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessary {

class AccountsScreenModel;
class ChartsScreenModel;
class HistoryScreenModel;
class ImportScreenModel;

// The frame after login: the start-up sequence (rates and prices from their caches, the security
// key, the accounts from the pod, fresh prices recorded as entries), the refresh-everything
// operation behind the title bar's refresh action, and the key-saved value of the status bar.
class AppScaffoldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* state READ stateObject WRITE setStateObject NOTIFY stateChanged)
    // The pages in order: {title, icon, tooltip}.
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString refreshLabel READ refreshLabel CONSTANT)
    Q_PROPERTY(QString keyManagerTitle READ keyManagerTitle CONSTANT)
    Q_PROPERTY(QString aboutDescription READ aboutDescription CONSTANT)
    Q_PROPERTY(QString aboutLegal READ aboutLegal CONSTANT)
    Q_PROPERTY(QString homePage READ homePage CONSTANT)
    Q_PROPERTY(QString changeLogUrl READ changeLogUrl CONSTANT)
    Q_PROPERTY(bool keySaved READ keySaved NOTIFY keySavedChanged)
    Q_PROPERTY(bool keyKnown READ keyKnown NOTIFY keySavedChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    // The banner of a failed load (empty when none) and its action.
    Q_PROPERTY(QString loadError READ loadError NOTIFY phaseChanged)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    // Beside the banner: the last good copy kept on this computer (empty when none), and its action.
    Q_PROPERTY(QString recoveryOffer READ recoveryOffer NOTIFY recoveryChanged)
    Q_PROPERTY(QString putBackLabel READ putBackLabel CONSTANT)
    // The status bar's word on saving: the pod's problem in place of "Logged In" (empty when it
    // answers), and the changes kept here after a failed save, with their Retry (empty when none).
    Q_PROPERTY(QString podProblem READ podProblem NOTIFY phaseChanged)
    Q_PROPERTY(QString notSavedNotice READ notSavedNotice NOTIFY phaseChanged)
    Q_PROPERTY(QString notSavedName READ notSavedName NOTIFY phaseChanged)
    Q_PROPERTY(QString notSavedTip READ notSavedTip CONSTANT)
    Q_PROPERTY(tessary::AccountsScreenModel* accountsModel READ accountsModel NOTIFY stateChanged)
    Q_PROPERTY(tessary::HistoryScreenModel* historyModel READ historyModel NOTIFY stateChanged)
    Q_PROPERTY(tessary::ImportScreenModel* importModel READ importModel NOTIFY stateChanged)
    Q_PROPERTY(tessary::ChartsScreenModel* chartsModel READ chartsModel NOTIFY stateChanged)

public:
    // The outside operations the sequence calls; each defaults to the real one.
    struct Operations {
        std::function<QCoro::Task<std::optional<QString>>()> webId; // the logged-in user's WebID
        std::function<bool()> keyDeclinedAtLogin; // the login's prompt was closed
        std::function<QCoro::Task<bool>()> askForKey; // prompt when needed; true: key held
        std::function<QCoro::Task<bool>()> keyHeld; // whether a key is held, never asking
        std::function<QCoro::Task<void>()> loadRates; // cached rates, fetched when stale
        std::function<QCoro::Task<void>()> loadPrices; // cached share prices
        std::function<QCoro::Task<bool>()> refreshRates;
        std::function<QCoro::Task<int>(QStringList, bool)> refreshPrices; // (symbols, force) → quotes fetched
        std::function<QCoro::Task<std::optional<RecoverableCopy>>()> findLastGood; // the copy to offer, if any
        std::function<QCoro::Task<void>(RecoverableCopy)> putLastGoodBack; // raises on failure
        std::function<QCoro::Task<void>()> afterStart; // once the first screen is ready; optional
    };

    explicit AppScaffoldModel(QObject* parent = nullptr);
    AppScaffoldModel(AppProvider* state, Operations operations, QObject* parent = nullptr);
    ~AppScaffoldModel() override;

    AppProvider* state() const { return _state; }
    void setState(AppProvider* state);
    QObject* stateObject() const { return _state; }
    void setStateObject(QObject* state) { setState(qobject_cast<AppProvider*>(state)); }
    static QVariantList pages();
    static QString title() { return QStringLiteral("Tessary"); }
    static QString refreshLabel() { return QStringLiteral("Refresh from Pod"); }
    static QString keyManagerTitle() { return QStringLiteral("Tessary Security Keys"); }
    // The about box's Markdown description, legal line and addresses.
    static QString aboutDescription();
    static QString aboutLegal() { return QStringLiteral("© 2026 The Tessary developers. Free software."); }
    static QString homePage() { return QStringLiteral("https://github.com/tessary/tessary"); }
    static QString changeLogUrl()
    {
        return QStringLiteral("https://github.com/tessary/tessary/blob/main/CHANGELOG.md");
    }
    bool keySaved() const { return _keySaved; }
    bool keyKnown() const { return _keyKnown; }
    QString phase() const;
    QString loadError() const { return _state ? _state->loadError() : QString(); }
    static QString retryLabel() { return QStringLiteral("Retry"); }
    // The banner's action: loads the accounts again.
    Q_INVOKABLE void retryLoad();
    QString recoveryOffer() const { return _recoveryOffer; }
    static QString putBackLabel() { return QStringLiteral("Put Back"); }
    // Puts the offered copy back into the pod, then loads the accounts again.
    Q_INVOKABLE void putLastGoodBack();
    // Looks for a copy to offer while a load has failed (the state calls this on every change).
    QCoro::Task<void> updateRecoveryOffer();
    QString podProblem() const;
    QString notSavedNotice() const;
    QString notSavedName() const;
    static QString notSavedTip();
    // The notice's Retry: saves the kept changes now; a failure stays in the status bar.
    Q_INVOKABLE void retrySave();
    AccountsScreenModel* accountsModel() const { return _accounts; }
    HistoryScreenModel* historyModel() const { return _history; }
    ImportScreenModel* importModel() const { return _import; }
    ChartsScreenModel* chartsModel() const { return _charts; }

    // Runs the start-up sequence once (the frame calls it after its first frame).
    Q_INVOKABLE void start();
    // The title bar's refresh action: refreshAll, then the dialog that says what it found.
    Q_INVOKABLE void refresh(QQuickItem* context);
    // The key status changed later (status bar, key manager): a key that becomes held after
    // start-up loads the accounts.
    Q_INVOKABLE void keyStatusChanged(bool saved);

    QCoro::Task<void> initKeys();
    QCoro::Task<void> recordPrices();
    // True when the pod held other data than memory. Errors pass to the caller.
    QCoro::Task<bool> refreshAll();

    // The price refresh started by initKeys, for tests that wait for it.
    bool priceRefreshRunning() const { return _priceRefreshes > 0; }

Q_SIGNALS:
    void stateChanged();
    void keySavedChanged();
    void phaseChanged();
    // A cache finished loading: the pages redraw with the cached figures.
    void cachesLoaded();
    void recoveryChanged();

private:
    static Operations realOperations();
    void setKeySaved(bool saved);
    void setPhase(StartupPhase phase);
    QCoro::Task<void> loadCache(std::function<QCoro::Task<void>()> load);
    QCoro::Task<void> refreshPricesThenRecord();
    QCoro::Task<void> putBackThenReload(RecoverableCopy copy);

    QPointer<AppProvider> _state;
    Operations _ops;
    AccountsScreenModel* _accounts = nullptr;
    HistoryScreenModel* _history = nullptr;
    ImportScreenModel* _import = nullptr;
    ChartsScreenModel* _charts = nullptr;
    bool _keySaved = false;
    bool _keyKnown = false;
    bool _started = false;

    int _priceRefreshes = 0;
    QString _offeredFor; // the load error the offer was looked up for
    std::optional<RecoverableCopy> _recoverable;
    QString _recoveryOffer;
};

} // namespace tessary
