// Every message identifier the module raises, as the host receives it.
#pragma once

namespace quillet::msg {

inline constexpr const char* WrongNumberOfInputs = "VEKRT:runTime:WrongNumberOfInputs";
inline constexpr const char* TooManyOutputArguments = "VEKRT:runTime:TooManyOutputArguments";
inline constexpr const char* ForLoopOverflow = "Vantor:toolbox:int_forloop_overflow";
inline constexpr const char* AssertionFailed = "Vantor:builtins:AssertionFailed";
inline constexpr const char* PotentialVectorVector = "Vantor:FE:PotentialVectorVector";
inline constexpr const char* PotentialMatrixMatrix = "Vantor:FE:PotentialMatrixMatrix";
inline constexpr const char* MinOrMaxVarDimZero = "Vantor:toolbox:vek_min_or_max_varDimZero";
inline constexpr const char* ElFunDomainError = "Vantor:toolbox:ElFunDomainError";
inline constexpr const char* DimAgree = "ORVEX:dimagree";
inline constexpr const char* SetopUnsortedA = "Vantor:toolbox:vek_setop_unsortedA";
inline constexpr const char* SetopUnsortedB = "Vantor:toolbox:vek_setop_unsortedB";
inline constexpr const char* SubsDelDimMismatch = "ORVEX:subsdeldimmismatch";
inline constexpr const char* InnerDim = "Vantor:ORVEX:innerdim";
inline constexpr const char* DotInputSizeMismatch = "ORVEX:dot:InputSizeMismatch";
inline constexpr const char* NonIntegerInput = "Vantor:ORVEX:NonIntegerInput";
inline constexpr const char* PMaxSize = "Vantor:ORVEX:pmaxsize";

}  // namespace quillet::msg
