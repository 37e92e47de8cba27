
**** Pre-formatted input block for module Example-Certificates ****

*******************************************************************************
Item: Example_Certificates_Certificate_SEQUENCE
TableIndex: 4
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Certificate_SEQUENCE_signatureValue_BIT_STRING
TableIndex: 36
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_TBSCertificate_SEQUENCE
TableIndex: 47
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_TBSCertificate_SEQUENCE_version_EXPLICIT
TableIndex: 61
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Version_INTEGER
TableIndex: 232
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateSerialNumber_INTEGER
TableIndex: 266
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_UniqueIdentifier_BIT_STRING
TableIndex: 276
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AlgorithmIdentifier_SEQUENCE
TableIndex: 286
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AlgorithmIdentifier_SEQUENCE_algorithm_OBJECT_IDENTIFIER
TableIndex: 298
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AlgorithmIdentifier_SEQUENCE_parameters_ANY_DEFINED_BY
TableIndex: 306
BaseType: ANY_DEFINED_BY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Validity_SEQUENCE
TableIndex: 317
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Time_CHOICE
TableIndex: 350
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Time_CHOICE_utcTime_CharacterString
TableIndex: 360
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Time_CHOICE_generalTime_CharacterString
TableIndex: 370
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_SubjectPublicKeyInfo_SEQUENCE
TableIndex: 381
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_SubjectPublicKeyInfo_SEQUENCE_subjectPublicKey_BIT_STRING
TableIndex: 403
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Name_CHOICE
TableIndex: 414
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_RDNSequence_SEQUENCE_OF
TableIndex: 435
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_RelativeDistinguishedName_SET_OF
TableIndex: 451
BaseType: SET_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AttributeTypeAndValue_SEQUENCE
TableIndex: 483
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AttributeTypeAndValue_SEQUENCE_value_ANY_DEFINED_BY
TableIndex: 505
BaseType: ANY_DEFINED_BY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AttributeType_OBJECT_IDENTIFIER
TableIndex: 516
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE
TableIndex: 524
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE_printable_CharacterString
TableIndex: 534
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE_teletex_CharacterString
TableIndex: 564
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE_ia5_CharacterString
TableIndex: 594
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE
TableIndex: 625
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF
TableIndex: 667
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF_SEQUENCE
TableIndex: 673
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE_signatureValue_BIT_STRING
TableIndex: 706
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
