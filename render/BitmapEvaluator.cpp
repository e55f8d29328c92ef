/*
 * Registers the abstract evaluator base with the class system, under eRefCounter.
 */
#include "render/BitmapEvaluator.h"

E_DEFINE_CLASS(eBitmapEvaluator, "eBitmapEvaluator", 0x13A6EE01, &eRefCounter::typeInfo, abstract, noHandler)
