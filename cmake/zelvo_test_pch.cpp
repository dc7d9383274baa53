// Owner of the precompiled header that every test program reuses (cmake/zelvo_test_pch.h).
int main()
{
    return 0;
}
