#ifndef ASSETGEN_EXPRESSION_H
#define ASSETGEN_EXPRESSION_H

#include <QMap>
#include <QString>

// A small arithmetic language for the animation templates of art/: numbers, variables, + - * / %
// ^ (power), comparisons, && || !, "c ? a : b", and the functions sin cos tan asin acos atan atan2
// abs floor ceil round sqrt pow min max clamp mix smooth (smoothstep 0..1) mod fract, with the
// constants pi and tau. Angles are radians.
using Variables = QMap<QString, double>;

// Evaluates text; on a syntax error or an unknown name returns false with a reason.
bool evaluateExpression(const QString& text, const Variables& variables, double* value,
                        QString* error);

#endif
