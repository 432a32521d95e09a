// MonitorCommandIds: the menu and command ids of one kind of monitor
// window. One command, menu and key body serves every kind by comparing
// with these; 0 means the kind has no such item.
#pragma once

struct MonitorCommandIds {
  unsigned long exitId;
  unsigned long monitorsMenuId;
  unsigned long deleteId;
  unsigned long deleteAllId;
  unsigned long selectAllId;
  unsigned long deselectAllId;
  unsigned long enableId;
  unsigned long disableId;
  unsigned long elementsId;
  // The Representation submenu; its items run from here + 1 to the last.
  unsigned long representationMenuId;
  unsigned long lastRepresentationId;
  unsigned long optionsMenuId;
  unsigned long fontId;
  unsigned long restoreDefaultsId;
  unsigned long statusColumnId;
  unsigned long locationColumnId;
  unsigned long toolBarId;
  unsigned long flyOverHelpId;
  unsigned long infoAreaId;
  unsigned long textId;
  unsigned long flyOverTextId;
  unsigned long infoAreaTextId;
  unsigned long helpMenuId;
  unsigned long helpIndexId;
  unsigned long generalHelpId;
  unsigned long usingHelpId;
  unsigned long helpViewerId;
  unsigned long productInfoId;
  // What the Delete key sends.
  unsigned long deleteKeyCommand;
};

// The ids every kind shares.
struct MonitorCommonIds {
  static constexpr unsigned long run = 5600, halt = 5601, sessionWindow = 5602,
                                 nextRepresentation = 5603, popupDelete = 5702, popupEnable = 5703,
                                 popupDisable = 5704, popupEdit = 5705, popupDereference = 5706,
                                 popupNextRepresentation = 5707, popupElements = 5708,
                                 popupFont = 5709,
                                 // The Monitors menu's "Change value": the
                                 // cursor row's value edited in place.
                                 changeValue = 5610;
};

inline constexpr MonitorCommandIds programMonitorIds{
    5111, 5120, 5121, 5122, 5123,  5124,  5125,  5126, 5127, 5128, 5150, 5160, 5161, 5162, 5164,
    5163, 5165, 5166, 5167, 17822, 17823, 17824, 5180, 5181, 5182, 5183, 5185, 5184, 5121};
inline constexpr MonitorCommandIds viewMonitorIds{
    0,    5020, 5021, 5022, 5023,  5024,  5025,  5026, 5027, 5028, 5050, 5060, 5061, 5062, 5064,
    5063, 5065, 5066, 5067, 17825, 17826, 17827, 5080, 5081, 5082, 5083, 5085, 5084, 5021};
inline constexpr MonitorCommandIds localsMonitorIds{
    5211, 5220, 5221, 0,    5223,  5224,  0,     0,    5227, 5228, 5250, 5260, 5261, 5262, 0,
    5263, 5265, 5266, 5267, 17828, 17829, 17830, 5280, 5281, 5282, 5283, 5285, 5284, 5221};
inline constexpr MonitorCommandIds popupMonitorIds{
    5302, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    5311, 5312, 5313, 0,
    0,    0, 0, 0, 0, 0, 0, 5305, 5306, 5307, 5308, 5309, 5310, 0};
