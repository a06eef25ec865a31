#pragma once

namespace flixel {
class JsonWriter;
}
namespace velmoor {
class MenuNav;
}

// Writes the "buttons" trace key of a menu screen: its navigator's buttons in order.
void writeButtonsTrace(flixel::JsonWriter& out, const velmoor::MenuNav* nav);
