#pragma once
// Dates are int yyyymmdd (20240401 is 1 April 2024; 0 means no date).
// Day numbers count days from 1 January 1970 (day 0), proleptic Gregorian.
#include <string>

// True for a real calendar date of the years 1901 to 2999.
bool valid_date(int date);

// Day number of a date (any month and day are carried over arithmetically).
int days_from_date(int date);
// Date of a day number: 0 gives 19700101. Gives 0 (no date) when the day lies
// before the year 1 or beyond what a yyyymmdd int can hold.
int date_from_days(int days);

// The date that many days later (earlier when days is negative).
int add_days(int date, int days);
// The last day of the date's month.
int month_end(int date);
// The last day of the ten days from `date` within its month, at most `to`: a
// month read ten days a part runs 1-10, 11-20, 21-30 and the 31st alone.
int ten_days_end(int date, int to);

// "1-Apr-24" style text; 0 gives an empty text.
std::string date_text(int date);
