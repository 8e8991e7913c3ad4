// condition_fields.h - the fields of one wave condition on the march grid:
// depth and water level, bottom friction, mud, current and wind, from the
// coupling's forcing in a coupled run and from field files otherwise.
#pragma once

namespace qel::wave {

// Before the record is read: depth and water level of the condition (the
// coupling's forcing, or the next record of the water-level file).
void take_depth_and_level();

// After the orientation, in this order.
void take_friction();
void take_mud();
void take_current();
void take_wind();

}  // namespace qel::wave
