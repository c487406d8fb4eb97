// The states the writer program saves: every one of the nine values carries
// the state's name, so a file holding parts of two states shows it.
#pragma once

#include "LastData.h"

namespace LastDataWriter {

inline TLastData stateNamed(const QString &name)
{
    TLastData state;
    state.province = QStringLiteral("省") + name;
    state.city = QStringLiteral("市") + name;
    state.formulaIndex = name.size();
    for (size_t i = 0; i < state.inputs.size(); ++i)
        state.inputs[i] = name + QString::number(i);
    state.showAreaDefine = name.size() % 2 == 0;
    return state;
}

} // namespace LastDataWriter
