#include <gtest/gtest.h>

#include "helpers/ChainDriver.h"
#include "helpers/ProcessorFixture.h"

#include <cstring>

// ChainDriver stands in for the processor where the processor is not built (the arm64 run): every
// parameter must come out of it exactly as the processor's parameter tree holds it, defaults,
// values off the grid and values outside the range included.
TEST (ChainDriver, HoldsEveryParameterAsTheProcessorsTreeDoes)
{
    ProcessorFixture processor;
    ChainDriver driver;

    auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (const auto& spec : ParameterSpecs::all())
    {
        EXPECT_TRUE (sameBits (driver.get (spec.id), processor.get (spec.id))) << spec.id << ": default";

        const auto span = spec.max - spec.min;
        for (auto value : { spec.min - 1.0f, spec.min, spec.min + 0.37f * spec.interval, spec.min + 0.123456f * span,
                            spec.min + 0.5f * span, spec.min + 0.987f * span, spec.max, spec.max + 1.0f,
                            spec.defaultValue, 0.0f, 0.5f, 1.0f })
        {
            processor.set (spec.id, value);
            driver.set (spec.id, value);
            EXPECT_TRUE (sameBits (driver.get (spec.id), processor.get (spec.id)))
                << spec.id << " set to " << value << ": tree " << processor.get (spec.id) << ", driver " << driver.get (spec.id);
        }
    }
}
