// Scoped owners of heap objects: a temporary buffer (JTVSafePtr, deleted as an array) and one
// object (JTClassPtr, destroyed through its virtual destructor). Each releases what it owns on
// every path out of its scope, also while an exception passes.
#pragma once

#include <cstddef>

// The flag the owning pointers share: whether they delete their object at scope end.
class JShouldDelete {
public:
protected:
    explicit JShouldDelete(bool shouldDelete) : FShouldDelete(shouldDelete) {}
    ~JShouldDelete() = default;

    bool FShouldDelete;
};

// Owns a heap array (new T[n]).
template <class T>
class JTVSafePtr : public JShouldDelete {
public:
    explicit JTVSafePtr(T* array = nullptr, bool shouldDelete = true)
        : JShouldDelete(shouldDelete), FArray(array)
    {
    }
    ~JTVSafePtr() { Free(); }
    JTVSafePtr(const JTVSafePtr&) = delete;
    JTVSafePtr& operator=(const JTVSafePtr&) = delete;

    T* Get() const { return FArray; }
    T& operator[](std::size_t index) const { return FArray[index]; }

    // Frees what it owns and takes the new array (owned).
    void Reset(T* array)
    {
        Free();
        FArray = array;
        FShouldDelete = true;
    }
    // Gives the array up without freeing it.
    T* Release()
    {
        T* array = FArray;
        FArray = nullptr;
        return array;
    }

private:
    void Free()
    {
        if (FShouldDelete) delete[] FArray;
        FArray = nullptr;
    }

    T* FArray;
};

// Owns one object with a virtual destructor (a dialog, a form).
template <class T>
class JTClassPtr : public JShouldDelete {
public:
    explicit JTClassPtr(T* object = nullptr, bool shouldDelete = true)
        : JShouldDelete(shouldDelete), FObject(object)
    {
    }
    ~JTClassPtr()
    {
        if (FShouldDelete) delete FObject;
    }
    JTClassPtr(const JTClassPtr&) = delete;
    JTClassPtr& operator=(const JTClassPtr&) = delete;

    T* Get() const { return FObject; }
    T* operator->() const { return FObject; }
    T& operator*() const { return *FObject; }
    T* Release()
    {
        T* object = FObject;
        FObject = nullptr;
        return object;
    }

private:
    T* FObject;
};
