#include "launcher/RefDefines.h"

template void RefDefines::SortT(std::vector<ObjectPair>*, const Comparison<ObjectPair>&);
template void RefDefines::SortT(std::vector<ObjectTriple>*, const Comparison<ObjectTriple>&);
template void RefDefines::SortT(std::vector<ObjectFloat>*, const Comparison<ObjectFloat>&);
template void RefDefines::SortT(std::vector<ObjectIntervalInt>*,
                                const Comparison<ObjectIntervalInt>&);
template void RefDefines::SortT(std::vector<IntPair>*, const Comparison<IntPair>&);
template void RefDefines::SortT(std::vector<IntIntObject>*, const Comparison<IntIntObject>&);
template void RefDefines::SortT(std::vector<FloatObject>*, const Comparison<FloatObject>&);
template void RefDefines::SortT(std::vector<BytePair>*, const Comparison<BytePair>&);
template void RefDefines::SortT(std::vector<Object>*, const Comparison<Object>&);

void RefDefines::Sort(std::vector<ObjectPair>* list, const Comparison<ObjectPair>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<ObjectTriple>* list, const Comparison<ObjectTriple>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<ObjectFloat>* list, const Comparison<ObjectFloat>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<ObjectIntervalInt>* list,
                      const Comparison<ObjectIntervalInt>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<IntPair>* list, const Comparison<IntPair>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<IntIntObject>* list, const Comparison<IntIntObject>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<FloatObject>* list, const Comparison<FloatObject>& comp) {
    SortT(list, comp);
}
void RefDefines::Sort(std::vector<BytePair>* list, const Comparison<BytePair>& comp) {
    SortT(list, comp);
}
