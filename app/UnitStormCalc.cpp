#include "app/UnitStormCalc.h"
TFormStormCalc::TFormStormCalc(QWidget *parent) : QMainWindow(parent) {}
