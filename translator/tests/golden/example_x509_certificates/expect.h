
/***********************************************************/
/* Defined constants for the types and values in module Example-Certificates */
/***********************************************************/


/* type: Certificate of the module: Example-Certificates */
#define Example_Certificates_Certificate 0
#define Example_Certificates_Certificate_SEQUENCE 4
#define Example_Certificates_Certificate_SEQUENCE_signatureValue_BIT_STRING 36

/* type: TBSCertificate of the module: Example-Certificates */
#define Example_Certificates_TBSCertificate 43
#define Example_Certificates_TBSCertificate_SEQUENCE 47
#define Example_Certificates_TBSCertificate_SEQUENCE_version_EXPLICIT 61
#define Example_Certificates_TBSCertificate_SEQUENCE_extensions_EXPLICIT 231

/* type: Version of the module: Example-Certificates */
#define Example_Certificates_Version 262
#define Example_Certificates_Version_INTEGER 266

/* type: CertificateSerialNumber of the module: Example-Certificates */
#define Example_Certificates_CertificateSerialNumber 296
#define Example_Certificates_CertificateSerialNumber_INTEGER 300

/* type: UniqueIdentifier of the module: Example-Certificates */
#define Example_Certificates_UniqueIdentifier 306
#define Example_Certificates_UniqueIdentifier_BIT_STRING 310

/* type: AlgorithmIdentifier of the module: Example-Certificates */
#define Example_Certificates_AlgorithmIdentifier 316
#define Example_Certificates_AlgorithmIdentifier_SEQUENCE 320
#define Example_Certificates_AlgorithmIdentifier_SEQUENCE_algorithm_OBJECT_IDENTIFIER 332
#define Example_Certificates_AlgorithmIdentifier_SEQUENCE_parameters_ANY_DEFINED_BY 340

/* type: Validity of the module: Example-Certificates */
#define Example_Certificates_Validity 347
#define Example_Certificates_Validity_SEQUENCE 351

/* type: Time of the module: Example-Certificates */
#define Example_Certificates_Time 380
#define Example_Certificates_Time_CHOICE 384
#define Example_Certificates_Time_CHOICE_utcTime_CharacterString 394
#define Example_Certificates_Time_CHOICE_generalTime_CharacterString 404

/* type: SubjectPublicKeyInfo of the module: Example-Certificates */
#define Example_Certificates_SubjectPublicKeyInfo 411
#define Example_Certificates_SubjectPublicKeyInfo_SEQUENCE 415
#define Example_Certificates_SubjectPublicKeyInfo_SEQUENCE_subjectPublicKey_BIT_STRING 437

/* type: Name of the module: Example-Certificates */
#define Example_Certificates_Name 444
#define Example_Certificates_Name_CHOICE 448

/* type: RDNSequence of the module: Example-Certificates */
#define Example_Certificates_RDNSequence 465
#define Example_Certificates_RDNSequence_SEQUENCE_OF 469

/* type: RelativeDistinguishedName of the module: Example-Certificates */
#define Example_Certificates_RelativeDistinguishedName 481
#define Example_Certificates_RelativeDistinguishedName_SET_OF 485

/* type: AttributeTypeAndValue of the module: Example-Certificates */
#define Example_Certificates_AttributeTypeAndValue 513
#define Example_Certificates_AttributeTypeAndValue_SEQUENCE 517
#define Example_Certificates_AttributeTypeAndValue_SEQUENCE_value_ANY_DEFINED_BY 539

/* type: AttributeType of the module: Example-Certificates */
#define Example_Certificates_AttributeType 546
#define Example_Certificates_AttributeType_OBJECT_IDENTIFIER 550

/* type: Extensions of the module: Example-Certificates */
#define Example_Certificates_Extensions 554
#define Example_Certificates_Extensions_SEQUENCE_OF 558

/* type: Extension of the module: Example-Certificates */
#define Example_Certificates_Extension 570
#define Example_Certificates_Extension_SEQUENCE 574
#define Example_Certificates_Extension_SEQUENCE_extnID_OBJECT_IDENTIFIER 586
#define Example_Certificates_Extension_SEQUENCE_critical_BOOLEAN 596
#define Example_Certificates_Extension_SEQUENCE_extnValue_OCTET_STRING 606

/* type: DirectoryName of the module: Example-Certificates */
#define Example_Certificates_DirectoryName 611
#define Example_Certificates_DirectoryName_CHOICE 615
#define Example_Certificates_DirectoryName_CHOICE_printable_CharacterString 625
#define Example_Certificates_DirectoryName_CHOICE_teletex_CharacterString 655
#define Example_Certificates_DirectoryName_CHOICE_ia5_CharacterString 685

/* type: CertificateList of the module: Example-Certificates */
#define Example_Certificates_CertificateList 712
#define Example_Certificates_CertificateList_SEQUENCE 716
#define Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF 758
#define Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF_SEQUENCE 764
#define Example_Certificates_CertificateList_SEQUENCE_signatureValue_BIT_STRING 797

/* value: ds of the module: Example-Certificates */
#define Example_Certificates_ds 804
#define Example_Certificates_ds_OBJECT_IDENTIFIER 812

/* value: attributeType of the module: Example-Certificates */
#define Example_Certificates_attributeType 819
#define Example_Certificates_attributeType_OBJECT_IDENTIFIER 827

/* value: id-at-commonName of the module: Example-Certificates */
#define Example_Certificates_id_at_commonName 835

/* value: id-at-countryName of the module: Example-Certificates */
#define Example_Certificates_id_at_countryName 854

/* value: rsaEncryption of the module: Example-Certificates */
#define Example_Certificates_rsaEncryption 873
#define Example_Certificates_rsaEncryption_OBJECT_IDENTIFIER 881

/* value: md5WithRSA of the module: Example-Certificates */
#define Example_Certificates_md5WithRSA 896
#define Example_Certificates_md5WithRSA_OBJECT_IDENTIFIER 904

/* value: plainVersion of the module: Example-Certificates */
#define Example_Certificates_plainVersion 919

/* value: noFlags of the module: Example-Certificates */
#define Example_Certificates_noFlags 941
