// The longitudinal profile (纵断面图) of a designed network along one flow
// path: from a head node (where no segment ends) down to its outfall.
//
// Chainage runs from 0 at the head along the pipe lengths. Each reach is one
// segment with its levels from the design (ground, invert, crown = invert +
// D at both ends); each node carries its ground and the lowest invert at it,
// the bottom of the manhole. The default path is the longest one.
#pragma once

#include "SewerDesign.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TProfileNode
{
    QString name;
    double chainage = 0; // m
    double ground = 0;
    double lowestInvert = 0;
};

struct TProfileReach
{
    int segment = 0; // index into the network's segments()
    double chainageFrom = 0;
    double chainageTo = 0;
    double groundFrom = 0;
    double groundTo = 0;
    double invertFrom = 0;
    double invertTo = 0;
    double crownFrom = 0;
    double crownTo = 0;
    double diameter = 0; // mm
    double slope = 0;    // m/m
};

struct TSewerProfile
{
    std::vector<TProfileNode> nodes;   // head first
    std::vector<TProfileReach> reaches; // reaches[i] runs from nodes[i] to nodes[i + 1]
};

// Nodes where no segment ends, in the order they first appear.
QStringList SewerProfileHeads(const TSewerNetwork &network);
// The head whose path to its outfall is the longest; the first on a tie.
QString LongestFlowPathHead(const TSewerNetwork &network);
// The segments from head down to the outfall; empty when head is no head.
std::vector<int> SewerFlowPath(const TSewerNetwork &network, const QString &head);
// Empty when head is no head of the design's network.
// The path as far as its segments have levels.
TSewerProfile SewerProfile(const TSewerDesign &design, const QString &head);
