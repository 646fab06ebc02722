#pragma once
// The calculator's evaluator, shared by the calculator panel and the number
// fields that accept a calculation ("1200*3+18%").
#include <string>

// Evaluates a calculation: + - * / (x and X multiply too), brackets, unary
// signs, numbers with Indian digit grouping (commas are ignored) and "%":
// after an added or subtracted amount it is a percentage of the running value
// (1200+18% is 1416), after * or / a hundredth, alone a hundredth.
// Returns true without error; otherwise error holds the message for the user.
// value is set in every case.
bool calculate(const std::string& text, double& value, std::string& error);

// A value as the calculator prints it: two decimals without trailing zeros
// or point, and "0" for a value that rounds to minus zero.
std::string calc_result_text(double value);
