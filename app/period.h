#pragma once
// The working period: the financial year that holds the working date.

struct WorkingPeriod {
    int from = 0;  // yyyymmdd
    int to = 0;    // yyyymmdd
};

// The financial year (beginning on the month and day of fy_from) that holds
// the later of books_from and working_date, started no earlier than
// books_from. It ends on the day before the next financial year begins.
// A month and day that a year lacks (29 February) count as the last day of
// that month; an unusable fy_from counts as 1 April.
WorkingPeriod financial_year_of(int fy_from, int books_from, int working_date);
