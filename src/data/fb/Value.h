#pragma once

#include "util/Conversao.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace fb {

// An exact decimal number: units · 10^scale, scale 0 or below, as a NUMERIC column keeps it.
struct Decimal {
    qint64 units = 0;
    int scale = 0;
    bool operator==(const Decimal&) const = default;
};

// One parameter of a statement: NULL, a text, or a number of the kind the caller holds. Numbers
// travel as numbers; a text meant for a numeric column must be a plain number ("-12.5").
class Value {
public:
    Value() = default; // NULL
    Value(std::nullopt_t) {}
    Value(QString text) : v_(std::move(text)) {}
    Value(const char* text) : v_(QString::fromUtf8(text)) {}
    Value(const std::optional<QString>& text) : v_(held(text)) {}
    Value(int n) : v_(qint64(n)) {}
    Value(qint64 n) : v_(n) {}
    Value(Decimal d) : v_(d) {}
    Value(Quantidade q) : v_(Decimal{q.decimilesimos, -4}) {}
    Value(double d) : v_(d) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const QString* text() const { return std::get_if<QString>(&v_); }
    const qint64* integer() const { return std::get_if<qint64>(&v_); }
    const Decimal* decimal() const { return std::get_if<Decimal>(&v_); }
    const double* floating() const { return std::get_if<double>(&v_); }
    bool operator==(const Value&) const = default;

private:
    using Held = std::variant<std::monostate, QString, qint64, Decimal, double>;
    // Built in place, not assigned: assigning a text into an empty variant makes GCC's
    // optimiser warn of an uninitialised string under the sanitizers.
    static Held held(const std::optional<QString>& text) {
        if (text)
            return Held(std::in_place_type<QString>, *text);
        return Held();
    }

    Held v_;
};

using Params = std::vector<Value>;

} // namespace fb
