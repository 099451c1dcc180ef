/*
 * Builds the blank starting pattern; fields not set keep their defaults.
 */
#include "engine/InitPattern.h"

Vexla::PatternData makeInitPattern()
{
    Vexla::PatternData init;
    init.name = "Init";
    init.section = "Basic Patterns";
    return init;
}
