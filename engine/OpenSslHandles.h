#pragma once

#include <memory>

// OpenSSL's own names for these types, so that holding one needs none of its headers.
struct bio_st;
struct evp_md_ctx_st;
struct x509_st;

namespace engine {

// Owned OpenSSL objects, each freed by its own OpenSSL call.
struct BioFree {
    void operator()(bio_st* bio) const;
};
struct DigestContextFree {
    void operator()(evp_md_ctx_st* context) const;
};
struct CertificateFree {
    void operator()(x509_st* certificate) const;
};

using BioHandle = std::unique_ptr<bio_st, BioFree>;
using DigestContextHandle = std::unique_ptr<evp_md_ctx_st, DigestContextFree>;
using CertificateHandle = std::unique_ptr<x509_st, CertificateFree>;

}  // namespace engine
