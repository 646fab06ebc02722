#pragma once
// Dates, money and number display, number reading and text helpers.
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
