#pragma once
// The fuzz targets' windows without their painting: the drawing is not what they test, and
// showing, exposing and painting a window took most of an input's time. Windows keep their
// state, their visibility and what is invalid in them; only the window system's paint and
// expose events are dropped.
void StopFuzzPainting();
