#pragma once
// The small pictures of the editors' button strips and search fields, drawn in code.
#include <QIcon>
#include <QPixmap>

namespace imp {

enum class TParamIcon { Select, Deselect, Invert, Search, ExpandCollapse, Tree, Nodes, Up, Down };

QPixmap ParamPixmap(TParamIcon icon);
inline QIcon ParamIconOf(TParamIcon icon) { return QIcon(ParamPixmap(icon)); }

}  // namespace imp
