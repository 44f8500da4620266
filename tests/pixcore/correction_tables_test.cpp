// The two correction tables built at creation, checked against their formulas (built into this test
// program from the engine's own sources, since the tables are not exported).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "ispvar.h"

namespace {

int64_t UlpDistance(float a, float b) {
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return std::llabs(static_cast<int64_t>(ia) - ib);
}

}  // namespace

TEST(CorrectionTables, ValuesAndMonotony) {
    auto engine = std::make_unique<pixcore::ISPVAR>();
    __thermal_camera_isp_initial_configuration__ cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.width = 2;
    cfg.height = 2;
    ASSERT_EQ(engine->Initialise(cfg), SUCCESS);
    const float* radiance = engine->RadianceTable();
    const float* inverse = engine->InverseTable();

    const double p0 = 1.0 / (std::exp(14387.752 / (273.15 * 9.364 + 178.4)) - 1.0);
    EXPECT_LE(UlpDistance(radiance[100000], static_cast<float>(p0)), 1);
    EXPECT_NEAR(inverse[0], -50.0125f, 0.001f);
    EXPECT_NEAR(inverse[999999], 15831.5f, 0.5f);

    int64_t radianceDrops = 0, inverseDrops = 0;
    for (int i = 1; i < pixcore::kRadianceEntries; ++i) radianceDrops += radiance[i] < radiance[i - 1];
    for (int k = 1; k < pixcore::kInverseEntries; ++k) inverseDrops += inverse[k] < inverse[k - 1];
    EXPECT_EQ(radianceDrops, 0);
    EXPECT_EQ(inverseDrops, 0);
    EXPECT_LT(radiance[0], radiance[pixcore::kRadianceEntries - 1]);

    // Each inverse entry is the temperature whose radiance is k x 1e-5 + 0.00176: the radiance of that
    // temperature (by the table's formula) comes back.
    for (int k : {0, 1234, 98765, 500000, 999999}) {
        const double t = inverse[k];
        const double p = 1.0 / (std::exp(14.387752 / ((t + 273.15) * 0.009364 + 0.1784)) - 1.0);
        EXPECT_NEAR(p, k * 0.00001 + 0.00176, (k * 0.00001 + 0.00176) * 1e-4) << k;
    }
}
