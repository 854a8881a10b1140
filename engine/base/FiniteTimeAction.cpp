/*
 * Default construction and destruction for actions that carry a duration.
 */
#include "engine/base/FiniteTimeAction.h"

namespace engine {

FiniteTimeAction::FiniteTimeAction() = default;

FiniteTimeAction::~FiniteTimeAction() = default;

} // namespace engine
