#pragma once
// The fuzz targets' windows without their painting: the drawing is not what they test, and
// showing, exposing and painting a window took most of an input's time. Windows keep their
// state, their visibility and what is invalid in them; only the window system's paint and
// expose events are dropped.
void StopFuzzPainting();
// Objects handed to deleteLater outside any event (a socket a target's own call closed) are
// deleted when the event loop that was running returns; the targets pump without one, so
// those wait in the queue, which every pump walks again. Deletes them now.
void DeleteFuzzDeferred();
