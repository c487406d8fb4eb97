// One fuzz input run through the engine: the evaluator, the composition and
// calculation of a formula built from the input, the condition matcher and
// the parameter-expression evaluation. Shared by the libFuzzer target and
// the ordinary test that replays the committed corpus.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Empty when the input was handled soundly: every result finite, every
// failure one of the engine's defined messages. Otherwise what went wrong.
QString FuzzOneInput(const std::uint8_t *data, std::size_t size);
