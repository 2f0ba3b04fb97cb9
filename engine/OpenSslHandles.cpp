/*
 * Gives each owned OpenSSL handle its matching free call; unique_ptr runs a deleter only for a
 * non-null pointer.
 */
#include "engine/OpenSslHandles.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace engine {

void BioFree::operator()(bio_st* bio) const {
    BIO_free(bio);
}

void DigestContextFree::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

void CertificateFree::operator()(x509_st* certificate) const {
    X509_free(certificate);
}

}  // namespace engine
