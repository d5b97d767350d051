/*
 * Evaluates an arithmetic expression by recursive descent, computing the value while it reads and
 * building no tree. Each precedence level has its own method, which calls the next tighter one for
 * its operands, from ternary down to primary; parentheses and arguments start again at ternary.
 * All of them share the read position and the first failure. Because reading and computing are one
 * step, both branches of a ternary and both sides of && and || are evaluated even when one alone
 * decides the result.
 */
#include "expression.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Good for one run, as the position is not reset. It keeps a reference to the variables, so the
// map must outlive it.
class Parser
{
public:
    Parser(const QString& text, const Variables& variables)
        : s(text)
        , vars(variables)
    {
    }

    bool run(double* value, QString* error)
    {
        const double v = ternary();
        skipSpace();
        // Whatever is left over is an error: "2 3" reads 2 and then stops at the 3.
        if (failed.isEmpty() && pos != s.size())
            fail(QStringLiteral("unexpected '%1'").arg(s.mid(pos, 8)));
        // *value is written only on success, so a caller's default survives a failure.
        if (!failed.isEmpty()) {
            *error = QStringLiteral("%1 in '%2'").arg(failed, s);
            return false;
        }
        *value = v;
        return true;
    }

private:
    // Keeps the first reason, since later ones are only its consequences. Jumping to the end makes
    // each later take() fail, which ends the loops and unwinds the recursion without checks at
    // every level.
    void fail(const QString& why)
    {
        if (failed.isEmpty())
            failed = why;
        pos = s.size();
    }
    void skipSpace()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    // Consumes op if it comes next. It compares plain characters and knows no token ends, so a
    // caller must try "<=" before "<". Near the end mid() returns a shorter string, which simply
    // does not match.
    bool take(const char* op)
    {
        skipSpace();
        const QLatin1String o(op);
        if (s.mid(pos, o.size()) == o) {
            pos += o.size();
            return true;
        }
        return false;
    }
    bool peek(const char* op)
    {
        skipSpace();
        return s.mid(pos, int(strlen(op))) == QLatin1String(op);
    }

    // Calling itself for both branches makes chains group to the right, as in "a ? 1 : b ? 2 : 3".
    // An unknown name is an error even in the branch not chosen.
    double ternary()
    {
        const double c = logicalOr();
        if (!take("?"))
            return c;
        const double a = ternary();
        if (!take(":"))
            fail(QStringLiteral("missing ':'"));
        const double b = ternary();
        return c != 0 ? a : b;
    }
    double logicalOr()
    {
        double v = logicalAnd();
        while (take("||")) {
            // The right side is read before the two are combined, because its text must be
            // consumed even if v already settles the answer.
            const double r = logicalAnd();
            v = (v != 0 || r != 0) ? 1 : 0;
        }
        return v;
    }
    double logicalAnd()
    {
        double v = comparison();
        while (take("&&")) {
            const double r = comparison();
            v = (v != 0 && r != 0) ? 1 : 0;
        }
        return v;
    }
    // Takes at most one comparison: in "1 < 2 < 3" the second "<" is left over and run() reports
    // it. The two-character operators come first, or "<" would match the start of "<=".
    double comparison()
    {
        const double a = sum();
        if (take("<="))
            return a <= sum() ? 1 : 0;
        if (take(">="))
            return a >= sum() ? 1 : 0;
        if (take("=="))
            return a == sum() ? 1 : 0;
        if (take("!="))
            return a != sum() ? 1 : 0;
        if (take("<"))
            return a < sum() ? 1 : 0;
        if (take(">"))
            return a > sum() ? 1 : 0;
        return a;
    }
    // Looping instead of recursing groups to the left: 10 - 3 - 2 is 5.
    double sum()
    {
        double v = product();
        for (;;) {
            if (take("+"))
                v += product();
            else if (take("-"))
                v -= product();
            else
                return v;
        }
    }
    double product()
    {
        double v = unary();
        for (;;) {
            if (take("*")) {
                v *= unary();
            } else if (take("/")) {
                // Dividing by zero is not reported; it gives an infinity or NaN by the usual rules
                // for doubles.
                v /= unary();
            } else if (take("%")) {
                const double d = unary();
                // fmod keeps the sign of the left side, so -7 % 3 is -1, while the function
                // mod(-7, 3) gives 2.
                v = std::fmod(v, d);
            } else {
                return v;
            }
        }
    }
    // Signs bind looser than the power below them: -2^2 is -(2^2) = -4.
    double unary()
    {
        if (take("-"))
            return -unary();
        if (take("+"))
            return unary();
        // The peek keeps a stray "!=" from being read as a "not" followed by "=".
        if (!peek("!=") && take("!"))
            return unary() == 0 ? 1 : 0;
        return power();
    }
    double power()
    {
        const double base = primary();
        // The exponent goes through unary(), which permits 2^-1 and groups to the right: 2^3^2 is
        // 2^9 = 512.
        if (take("^"))
            return std::pow(base, unary());
        return base;
    }
    double primary()
    {
        skipSpace();
        // Has to come before s.at(pos), which needs a valid index.
        if (pos >= s.size()) {
            fail(QStringLiteral("unexpected end"));
            return 0;
        }
        if (take("(")) {
            const double v = ternary();
            if (!take(")"))
                fail(QStringLiteral("missing ')'"));
            return v;
        }
        const QChar c = s.at(pos);
        if (c.isDigit() || c == '.')
            return number();
        if (c.isLetter() || c == '_')
            return name();
        fail(QStringLiteral("unexpected '%1'").arg(c));
        return 0;
    }
    double number()
    {
        const int start = pos;
        while (pos < s.size() && (s.at(pos).isDigit() || s.at(pos) == '.'))
            ++pos;
        if (pos < s.size() && (s.at(pos) == 'e' || s.at(pos) == 'E')) {
            ++pos;
            if (pos < s.size() && (s.at(pos) == '-' || s.at(pos) == '+'))
                ++pos;
            while (pos < s.size() && s.at(pos).isDigit())
                ++pos;
        }
        bool ok = false;
        const double v = s.mid(start, pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("bad number"));
        return v;
    }
    double name()
    {
        const int start = pos;
        while (pos < s.size() && (s.at(pos).isLetterOrNumber() || s.at(pos) == '_'))
            ++pos;
        const QString id = s.mid(start, pos - start);
        // An opening bracket decides first, so a function and a variable may share a name. The
        // constants are tested before the variables and hide any called pi or tau.
        if (take("("))
            return call(id);
        if (id == QLatin1String("pi"))
            return M_PI;
        if (id == QLatin1String("tau"))
            return 2 * M_PI;
        if (!vars.contains(id)) {
            fail(QStringLiteral("unknown name '%1'").arg(id));
            return 0;
        }
        return vars.value(id);
    }
    double call(const QString& id)
    {
        std::vector<double> a;
        // An immediate ")" means no arguments. Otherwise they are all evaluated before apply()
        // looks at the function's name.
        if (!take(")")) {
            do {
                a.push_back(ternary());
            } while (take(","));
            if (!take(")"))
                fail(QStringLiteral("missing ')' after arguments of %1").arg(id));
        }
        return apply(id, a);
    }
    double apply(const QString& id, const std::vector<double>& a)
    {
        using F1 = double (*)(double);
        static const QMap<QString, F1> one = {
            {QStringLiteral("sin"), [](double x) { return std::sin(x); }},
            {QStringLiteral("cos"), [](double x) { return std::cos(x); }},
            {QStringLiteral("tan"), [](double x) { return std::tan(x); }},
            {QStringLiteral("asin"), [](double x) { return std::asin(x); }},
            {QStringLiteral("acos"), [](double x) { return std::acos(x); }},
            {QStringLiteral("atan"), [](double x) { return std::atan(x); }},
            {QStringLiteral("abs"), [](double x) { return std::fabs(x); }},
            {QStringLiteral("floor"), [](double x) { return std::floor(x); }},
            {QStringLiteral("ceil"), [](double x) { return std::ceil(x); }},
            {QStringLiteral("round"), [](double x) { return std::round(x); }},
            {QStringLiteral("sqrt"), [](double x) { return std::sqrt(x); }},
            {QStringLiteral("fract"), [](double x) { return x - std::floor(x); }},
        };
        if (one.contains(id)) {
            if (a.size() != 1)
                fail(QStringLiteral("%1 takes one argument").arg(id));
            // After a wrong count the value no longer matters, as run() will fail; the test only
            // keeps a[0] from being read in an empty list.
            return a.empty() ? 0 : one.value(id)(a[0]);
        }
        // Reports a wrong count and returns false, so that the callers below give 0 without
        // indexing past the arguments.
        auto need = [&](size_t n) {
            if (a.size() != n)
                fail(QStringLiteral("%1 takes %2 arguments").arg(id).arg(n));
            return a.size() == n;
        };
        if (id == QLatin1String("atan2"))
            return need(2) ? std::atan2(a[0], a[1]) : 0;
        if (id == QLatin1String("pow"))
            return need(2) ? std::pow(a[0], a[1]) : 0;
        if (id == QLatin1String("mod"))
            return need(2) ? a[0] - a[1] * std::floor(a[0] / a[1]) : 0;
        if (id == QLatin1String("min"))
            return need(2) ? std::min(a[0], a[1]) : 0;
        if (id == QLatin1String("max"))
            return need(2) ? std::max(a[0], a[1]) : 0;
        // The upper bound is applied last and wins if the bounds are crossed.
        if (id == QLatin1String("clamp"))
            return need(3) ? std::min(std::max(a[0], a[1]), a[2]) : 0;
        if (id == QLatin1String("mix"))
            return need(3) ? a[0] + (a[1] - a[0]) * a[2] : 0;
        if (id == QLatin1String("smooth")) {
            if (!need(1))
                return 0;
            // Clamping first keeps the curve flat outside 0..1. Inside, 0.25 gives 0.0625 * 2.5 =
            // 0.15625.
            const double x = std::min(std::max(a[0], 0.0), 1.0);
            return x * x * (3 - 2 * x);
        }
        fail(QStringLiteral("unknown function '%1'").arg(id));
        return 0;
    }

    const QString s;
    const Variables& vars;
    int pos = 0;
    // Empty means no failure so far.
    QString failed;
};

} // namespace

bool evaluateExpression(const QString& text, const Variables& variables, double* value,
                        QString* error)
{
    return Parser(text, variables).run(value, error);
}
