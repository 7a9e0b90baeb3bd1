// Every window class at once, for the forms.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/TreeView.h"
