#pragma once
// Enumerations shared by the skinned controls.

namespace brindle::controls {

// How a control that resizes itself keeps its place: apLeft keeps its
// right edge, apCenter its centre, apRight its left edge.
enum class TAligmentPosition { apLeft, apCenter, apRight };
// The side on which a button keeps its neighbour: nmLeft on the left, any
// other value on the right.
enum class TNearMoved { nmLeft, nmNone, nmRight };
// The selected side of the two-position switch.
enum class TEnabledPosition { epLeft, epRight };

}  // namespace brindle::controls
