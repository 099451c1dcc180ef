#pragma once

#include "engine/PatternData.h"

/** The blank pattern "Init" of "Basic Patterns": no rows, repeat count 1. A new engine and an
    emptied chain start with it. */
Vexla::PatternData makeInitPattern();
