/*
 * Pins cieColorMatching to exact rows chosen across the table, the first and last wavelengths
 * included, and checks the exception text for wavelengths beyond either end.
 */
#include "laser_output/color/cie_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace qv::laser;

namespace {

struct TableRow {
    int nm;
    double x, y, z;
};

// Rows 360-830 as the CIE publishes them; 855 from the extension beyond the standard.
TEST(CieTable, TellingRowsMatchThePublishedValues) {
    const TableRow rows[] = {
        {360, 0.0001299, 0.000003917, 0.0006061},
        {555, 0.5120501, 1.0, 0.005749999},
        {649, 0.2980011, 0.1127691, 0.000001333333},
        {650, 0.2835, 0.107, 0.0},
        {830, 0.000001251141, 0.00000045181, 0.0},
        {831, 1.166e-6, 4.2e-7, 0.0},
        {853, 2e-8, 0.0, 0.0},
        {855, 2e-9, 0.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nm);
        const CieRow got = cieColorMatching(row.nm);
        // Exact comparison: a table that was scaled, interpolated or stored as float would fail
        // here, where a tolerance could hide it in values as small as 2e-9.
        EXPECT_EQ(got[0], row.x);
        EXPECT_EQ(got[1], row.y);
        EXPECT_EQ(got[2], row.z);
    }
}

TEST(CieTable, OutsideTheRangeThrowsTheRangeText) {
    const std::pair<int, const char*> cases[] = {
        {359, "Wavelength 359 is outside valid range (360-855)"},
        {856, "Wavelength 856 is outside valid range (360-855)"},
        {-5, "Wavelength -5 is outside valid range (360-855)"},
    };
    for (const auto& [nm, text] : cases) {
        try {
            cieColorMatching(nm);
            // Without this line a lookup that returned normally would pass, since the text is
            // compared only in the catch block.
            ADD_FAILURE() << nm << " did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
}

}  // namespace
