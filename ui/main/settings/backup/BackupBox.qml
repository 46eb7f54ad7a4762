import QtQuick
// placeholder until the backup box lands
Item {
    implicitHeight: 0
}
