// test_util.h: comparisons shared by the clock's unit and scenario tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

// Compares rectangles and point arrays and, on a mismatch, returns a gtest failure that carries
// the coordinates, so an EXPECT_TRUE on the result prints them instead of a bare "false". The form
// that takes two RECTs unpacks the expected one into the four-number form, which holds the only
// field comparison.
inline ::testing::AssertionResult RectIs(const RECT& actual, LONG left, LONG top, LONG right,
                                         LONG bottom) {
    if (actual.left == left && actual.top == top && actual.right == right &&
        actual.bottom == bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
           << actual.bottom << ") instead of (" << left << ", " << top << ", " << right << ", "
           << bottom << ")";
}

inline ::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected) {
    return RectIs(actual, expected.left, expected.top, expected.right, expected.bottom);
}

// Both arrays must hold at least count points. A count of 0 compares nothing and succeeds.
inline ::testing::AssertionResult PointsAre(const POINT* actual, const POINT* expected, int count) {
    bool same = true;
    for (int i = 0; i < count; ++i)
        same = same && actual[i].x == expected[i].x && actual[i].y == expected[i].y;
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (int i = 0; i < count; ++i) failure << "(" << actual[i].x << ", " << actual[i].y << ") ";
    return failure;
}
