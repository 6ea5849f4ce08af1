#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace tessary::auth {

class FlightLanded : public QObject {
    Q_OBJECT
signals:
    void landed();
};

// At most one operation in flight; callers that arrive meanwhile share its result (or error).
// The slot is free again as soon as the operation completes.
template <class T>
class SingleFlight {
public:
    // `start` must not capture anything that dies before its task ends (pass a plain function).
    template <class Start>
    QCoro::Task<T> run(Start start)
    {
        if (auto flight = _current) {
            if (!flight->done)
                co_await qCoro(&flight->signal, &FlightLanded::landed);
            if (flight->error)
                std::rethrow_exception(flight->error);
            co_return T(*flight->value); // a copy: every waiter reads the same value
        }
        auto flight = std::make_shared<Flight>();
        _current = flight;
        try {
            T value = co_await start();
            flight->value.emplace(std::move(value));
        } catch (...) {
            flight->error = std::current_exception();
        }
        flight->done = true;
        _current.reset();
        emit flight->signal.landed();
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return T(*flight->value);
    }

private:
    struct Flight {
        FlightLanded signal;
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };
    std::shared_ptr<Flight> _current;
};

} // namespace tessary::auth
