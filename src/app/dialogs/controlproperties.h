// SPDX-License-Identifier: MIT
// How the frame marks the widgets it builds from a template, so that its other parts find
// them again: the client area by name, each control by its ids, a box that sorts.
#pragma once

namespace brivo::dialog_properties {

inline constexpr char kIdProperty[] = "dialogId";
inline constexpr char kSpinIdProperty[] = "spinId";
inline constexpr char kSortedProperty[] = "sorted";
inline constexpr char kClientName[] = "dialogClient";

}  // namespace brivo::dialog_properties
