/*
 * Evaluates arithmetic text by recursive descent: expression adds and subtracts, term multiplies
 * and divides, and factor reads numbers, signs, brackets and a trailing %. The levels share one
 * read position and hand values upward as Operand, because the meaning of a % depends on the
 * operator the caller has just read. An error does not unwind the descent at once: its message is
 * stored, the callers return as they run out of matching input, and calculate looks at the message
 * at the end.
 */
#include "app/calculate.h"

#include <cmath>
#include <cstdio>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace {

// Deeper nesting of brackets and signs than this is refused, so that a pasted
// text cannot exhaust the stack.
constexpr int kMaxDepth = 200;

// While percent is set, value is still the number as written (18 for 18%), not yet divided by 100.
struct Operand {
    double value = 0;
    bool percent = false;
};

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    double run() {
        const double v = expression();
        skip();
        // expression stops at the first character it cannot use, so text left over, such as the
        // bracket in "2)", is an error. A message stored earlier is kept.
        if (error_.empty() && pos_ < s_.size()) fail_unexpected();
        return v;
    }
    const std::string& error() const { return error_; }

    // Each error replaces the one before, except the refusal of too deep a
    // nesting, which ends the reading.
    void set_error(const char* text) {
        if (!too_deep_) error_ = text;
    }

private:
    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == ',')) ++pos_;
    }
    bool at_end() const { return pos_ >= s_.size(); }
    // Needs a position before the end: callers test at_end first.
    char peek() const { return s_[pos_]; }

    // "Unexpected '" + the whole character at the position + "'".
    void fail_unexpected() {
        // The UTF-8 lead byte gives the length, so a character of several bytes is quoted whole
        // instead of being cut into invalid text.
        const auto lead = static_cast<unsigned char>(s_[pos_]);
        size_t len = 1;
        if (lead >= 0xF0) {
            len = 4;
        } else if (lead >= 0xE0) {
            len = 3;
        } else if (lead >= 0xC0) {
            len = 2;
        }
        if (!too_deep_) error_ = "Unexpected '" + s_.substr(pos_, len) + "'";
    }

    double expression() {
        Operand first = term();
        double value = first.percent ? first.value / 100 : first.value;
        for (;;) {
            skip();
            if (at_end() || (peek() != '+' && peek() != '-')) return value;
            const char op = peek();
            ++pos_;
            const Operand t = term();
            // 1200*3+18% arrives here with value 3600 and t.value 18: 3600 * 18 / 100 = 648 is
            // added, which gives 4248.
            const double amount = t.percent ? value * t.value / 100 : t.value;
            value = op == '+' ? value + amount : value - amount;
        }
    }

    Operand term() {
        Operand acc = factor();
        for (;;) {
            skip();
            if (at_end()) return acc;
            const char op = peek();
            if (op != '*' && op != 'x' && op != 'X' && op != '/') return acc;
            ++pos_;
            // A marked first factor is a hundredth too once it is multiplied
            // or divided (5%*2 is 0.1, not 10).
            if (acc.percent) {
                acc.value /= 100;
                acc.percent = false;
            }
            Operand f = factor();
            const double v = f.percent ? f.value / 100 : f.value;
            if (op == '/') {
                if (v == 0) {
                    set_error("Cannot divide by zero");
                    return {0, false};
                }
                acc.value /= v;
            } else {
                acc.value *= v;
            }
            acc.percent = false;
        }
    }

    Operand factor() {
        skip();
        if (at_end()) {
            set_error("Incomplete calculation");
            return {};
        }
        // Signs recurse through factor as brackets do, so both count. Each return after this
        // increment must undo it, or a long flat sum would reach the limit too.
        if (++depth_ > kMaxDepth) {
            error_ = "Too many brackets or signs";
            too_deep_ = true;
            // At the end of the text the waiting callers return without reading on, and too_deep_
            // keeps their "Missing )" from replacing this message.
            pos_ = s_.size();
            --depth_;
            return {};
        }
        Operand f;
        const char c = peek();
        if (c == '-' || c == '+') {
            ++pos_;
            f = factor();
            // The percent mark survives the sign, so 1200+-18% takes off 216.
            if (c == '-') f.value = -f.value;
        } else if (c == '(') {
            ++pos_;
            // expression settles a % inside the brackets, so 1200+(18%) is 1200.18; a % after the
            // closing bracket marks the whole operand below.
            f.value = expression();
            skip();
            if (!at_end() && peek() == ')') {
                ++pos_;
            } else {
                set_error("Missing )");
            }
        } else if ((c >= '0' && c <= '9') || c == '.') {
            std::string digits;
            while (!at_end() && ((peek() >= '0' && peek() <= '9') || peek() == '.' || peek() == ',')) {
                if (peek() != ',') digits.push_back(peek());
                ++pos_;
            }
            f.value = parse_double(digits);
        } else {
            fail_unexpected();
            --depth_;
            return {};
        }
        --depth_;
        skip();
        if (!at_end() && peek() == '%') {
            ++pos_;
            f.percent = true;
        }
        return f;
    }

    // A reference: the text must outlive the parser, as t in calculate does.
    const std::string& s_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool too_deep_ = false;
    std::string error_;
};

}  // namespace

bool calculate(const std::string& text, double& value, std::string& error) {
    const std::string t = trim(text);
    value = 0;
    error.clear();
    if (t.empty()) {
        error = "Type a calculation, e.g. 1200*3+18%";
        return false;
    }
    Parser p(t);
    value = p.run();
    error = p.error();
    // isfinite is needed beside the limit because a NaN compares false with it. A lakh crore is
    // 1e12, so the limit is 1e15, refused from that value on with either sign.
    if (error.empty() && (!std::isfinite(value) || std::fabs(value) >= 1e15)) {
        error = "Too large - the calculator works up to 1,000 lakh crore";
    }
    return error.empty();
}

std::string calc_result_text(double value) { return trimmed_decimal(value, 2); }
