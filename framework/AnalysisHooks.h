#pragma once
// What the page view routes to the technical analysis: the K-line chart and the drawing tools'
// dialogs.
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
