#include "app/CompositeFields.h"

CArray<CompositeFieldLink> g_CompositeFieldLinks;
BYTE g_CompositeLinksChanged = 0;
