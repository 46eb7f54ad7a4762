import QtQuick
// placeholder until the account box lands
Item {
    property var settings
    implicitHeight: 0
}
