// The explorer view components: the lazily read folder tree, the list view that can be bound
// to it, and the helpers with which every page adds, formats and compares list rows.
#pragma once

#include "program/components/ExplorerLists.h"
#include "program/components/ListRows.h"
#include "program/components/SmartListView.h"
#include "program/components/SmartTreeView.h"
